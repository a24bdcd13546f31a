// Page script of the frame benchmarks: keeps the slope of every run busy with
// what the slope's life brings. Defines window.__busySlope(), to be called at
// the start of the runs and again every second or so: it tops up computer
// skiers round the player, knocks riders off the chairs near the player, keeps
// trees burning round the player and holds fire breath (earned for the bench).
(() => {
  const FLAME = 3;
  window.__busySlope = () => {
    const t = window.__murloTest;
    if (t.kit.gear[FLAME] !== 'flame') t.report.unlock('pyro'); // its reward equips fire breath
    for (const run of t.runs) {
      if (run.mode !== 'play') continue;
      t.withP(t.runs.indexOf(run), () => {
        while (run.npcs.length < 6) {
          const s = t.npcs.npcNew();
          s.y = run.y + 30 + Math.random() * 220;
          run.npcs.push(s);
        }
        for (const c of t.npcs.chairsNear()) {
          if (!run.chairHits.has(c.key) && Math.random() < 0.25) {
            run.chairHits.set(c.key, { fallTimer: 0.6, fell: false, snow: false, saw: false });
          }
        }
        let burning = 0;
        for (const b of run.burningTrees.values()) if (b.age < 5) burning++;
        const cx = Math.floor(run.x / 44);
        const cy = Math.floor(run.y / 64);
        for (let gy = cy; gy <= cy + 3 && burning < 6; gy++) {
          for (let gx = cx - 3; gx <= cx + 3 && burning < 6; gx++) {
            const o = t.world.obs(gx, gy);
            if (o && o.obstacleType === 0 && !run.burningTrees.has(o.obstacleKey)) {
              t.fire.igniteTree(run.burningTrees, o);
              run.burningTrees.get(o.obstacleKey).age = 1.2;
              burning++;
            }
          }
        }
      });
    }
    if (!t.latches.firing) {
      const canvas = document.getElementById('c');
      const r = canvas.getBoundingClientRect();
      canvas.dispatchEvent(new PointerEvent('pointerdown', {
        bubbles: true, button: 0, pointerType: 'mouse', clientX: r.width / 2, clientY: r.height * 0.8,
      }));
    }
  };
})();
