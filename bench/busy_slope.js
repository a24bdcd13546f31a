// Page script of the frame benchmarks: keeps the slope of every run as busy
// as the slope's life allows. Defines window.__busySlope(), called at the
// start of the runs and again every second or so. Each stir below tops one
// thing up round the player; a new system of the slope adds its own stir to
// the list, so the benchmark's workload stays the busiest there is.
(() => {
  const FLAME = 3;

  // Stirs applied to each run in play, as its player (t is window.__murloTest).
  const RUN_STIRS = [
    // Computer skiers round the player.
    (t, run) => {
      while (run.npcs.length < 6) {
        const s = t.npcs.npcNew();
        s.y = run.y + 30 + Math.random() * 220;
        run.npcs.push(s);
      }
    },
    // Riders knocked off the chairs near the player.
    (t, run) => {
      for (const c of t.npcs.chairsNear()) {
        if (!run.chairHits.has(c.key) && Math.random() < 0.25) {
          run.chairHits.set(c.key, { fallTimer: 0.6, fell: false, snow: false, saw: false });
        }
      }
    },
    // Both helicopters about: the fire helicopter, and a rescue on its way to a body.
    (t, run) => {
      if (!run.fireHeli) t.helicopters.spawnFireHeli();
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
    },
    // A flock of birds called.
    (t, run) => { run.birdTimer = 0.001; },
    // Six trees burning just below the player.
    (t, run) => {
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
    },
    // Frags in flight, and a wreck with its debris in view.
    (t, run) => {
      while (run.fragsInFlight.length < 2) {
        run.fragsInFlight.push({
          startX: run.x, startY: run.y, targetX: run.x + 40, targetY: run.y + 30, progress: 0.5 * run.fragsInFlight.length,
          flightTime: 1, tgt: null, chairKey: null, blastHeight: 38,
        });
      }
      const last = run.wrecks[run.wrecks.length - 1];
      if (!last || Math.abs(last.y - run.y) > 100) {
        const deb = [];
        for (let i = 0; i < 12; i++) deb.push({ dx: (i * 7) % 19 - 9, dy: (i * 5) % 7 - 3, colour: ['#2a2a2e', '#7a2218', '#d8402f', '#3a3a3e', '#ffd84a'][i % 5] });
        run.wrecks.push({ x: run.x - 60, y: run.y + 70, age: 0, med: false, facing: 1, deb });
      }
    },
  ];

  // Explosions burn out within a second or two: topped up to their cap ten
  // times a second.
  const booms = () => {
    const t = window.__murloTest;
    t.runs.forEach((run, i) => {
      if (run.mode !== 'play') return;
      t.withP(i, () => {
        while (run.particles.length < t.explosions.FXMAX) {
          t.explosions.spawnBoom(run.x + (Math.random() - 0.5) * 200, run.y + 40 + Math.random() * 160, 10 + Math.random() * 30, 2, null);
        }
      });
    });
  };
  let boomTimer = null;

  // An avalanche 20 behind every run in play, so the view shakes (by up to
  // two pixels) and the wall and its churn stand across the top of the view.
  // Held there twenty times a second, as the skier outruns it between stirs.
  const AVALANCHE_GAP = 20;
  const avalancheClose = () => {
    for (const run of window.__murloTest.runs) {
      if (run.mode !== 'play') continue;
      run.avalanche ??= { y: 0, age: 0, rumbleTimer: 0, lastBar: 0 };
      run.avalanche.y = run.y - AVALANCHE_GAP;
    }
  };
  let avalancheTimer = null;

  // Stirs applied once to the page.
  const PAGE_STIRS = [
    // Explosions at their cap.
    () => { boomTimer ??= setInterval(booms, 100); },
    // The avalanche close behind.
    () => { avalancheTimer ??= setInterval(avalancheClose, 50); },
    // Fire breath, earned for the bench and held down.
    (t) => {
      if (t.kit.gear[FLAME] !== 'flame') t.report.unlock('pyro'); // its reward equips fire breath
      if (t.latches.firing) return;
      const canvas = document.getElementById('c');
      const r = canvas.getBoundingClientRect();
      canvas.dispatchEvent(new PointerEvent('pointerdown', {
        bubbles: true, button: 0, pointerType: 'mouse', clientX: r.width / 2, clientY: r.height * 0.8,
      }));
    },
  ];

  window.__busySlope = () => {
    const t = window.__murloTest;
    t.runs.forEach((run, i) => {
      if (run.mode !== 'play') return;
      t.withP(i, () => { for (const stir of RUN_STIRS) stir(t, run); });
    });
    for (const stir of PAGE_STIRS) stir(t);
  };
})();
