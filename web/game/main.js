// Boot of the game page. The game modules fill this in; for now it sizes the
// canvas to the window and draws the snow.
function boot() {
  const canvas = document.getElementById('game');
  const ctx = canvas.getContext('2d');
  const draw = () => {
    canvas.width = window.innerWidth;
    canvas.height = window.innerHeight;
    ctx.fillStyle = '#f4f8ff';
    ctx.fillRect(0, 0, canvas.width, canvas.height);
  };
  window.addEventListener('resize', draw);
  draw();
}

boot();
