#!/usr/bin/env node
// Prints what the game carries. Nothing loads this file; it ships as a small
// command-line companion to the pages.
const files = ['index.html', 'game.html', 'fonts/PressStart2P-Regular.ttf',
  'fresh_powder_loop_3min.wav', 'fresh_powder_avalanche.wav', 'fresh_powder_loop_3min.ogg',
  'murlo_icon_8bit.png', 'murlo_icon_8bit.ico', 'cli.js'];
console.log('Murlo Varnek carries:');
for (const f of files) console.log('  ' + f);
