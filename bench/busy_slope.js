// Page script of the frame benchmarks: keeps the slope of every run busy with
// what the slope's life brings. Defines window.__busySlope(), to be called at
// the start of the runs and again every second or so: it tops up computer
// skiers round the player, knocks riders off the chairs near the player, keeps
// trees burning round the player and holds fire breath (earned for the bench);
// keeps both helicopters about (the fire helicopter and a rescue on its way
// to a body), calls a flock of birds and fills the explosions to their cap.
(() => {
  const FLAME = 3;
  // Explosions burn out within a second or two: topped up to their cap ten
  // times a second.
  const booms = () => {
    const t = window.__murloTest;
    for (const run of t.runs) {
      if (run.mode !== 'play') continue;
      t.withP(t.runs.indexOf(run), () => {
        while (run.particles.length < t.pickups.FXMAX) {
          t.pickups.spawnBoom(run.x + (Math.random() - 0.5) * 200, run.y + 40 + Math.random() * 160, 10 + Math.random() * 30, 2, null);
        }
      });
    }
  };
  let boomTimer = null;
  window.__busySlope = () => {
    const t = window.__murloTest;
    if (boomTimer === null) boomTimer = setInterval(booms, 100);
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
        if (!run.fireHeli) t.pickups.spawnFireHeli();
        if (!run.rescueHeli) {
          const body = t.npcs.npcNew();
          Object.assign(body, { x: run.x + 40, y: run.y + 120, dead: true });
          run.npcs.push(body);
          run.rescueHeli = {
            x: run.x - 200, y: run.y + 60, facing: 1, dying: false, fallHeight: 38, fallSpeed: 0,
            smokeTimer: 0, lastX: null, lastY: null, gvx: 0, gvy: 0, homeSide: -1, pick: body,
            rescuePhase: 'go', liftTime: 0, isDrone: Math.random() < 0.5,
          };
        }
        run.birdTimer = 0.001;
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
