// Vehicles, pickups and effect particles: the painters the scene calls in
// its depth order. They draw nothing yet.
export function drawStump(stump, x, y) {}
export function drawPepper(x, y) {}
export function drawIvBox(x, y) {}
export function drawSawBox(x, y) {}
export function drawGrenBox(x, y) {}
export function drawWreck(wreck, x, y) {}
export function drawHeliShadow(heli, camX, camY) {}
export function drawHeli(heli, camX, camY, rescue) {}
export function drawSearch(heli, camX, camY) {}
export function drawFlames(camX, camY) {}
export function drawSnow(camX, camY) {}
export function drawGrenFx(camX, camY) {}
export function drawAv(camX, camY) {}
export function drawIvSpark(x, y) {}
