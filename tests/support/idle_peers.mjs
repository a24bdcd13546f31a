// A hostile local process for the single-instance tests: holds `count`
// connections to the instance socket open and silent, and connects again
// whenever one is closed, so that every place the instance keeps for a
// second launch stays taken. Prints "holding" once all have connected.
// Usage: node idle_peers.mjs <socket path> [count]
import net from 'node:net';

const [path, count = '16'] = process.argv.slice(2);
let connected = 0;
let said = false;

function hold() {
  const socket = net.createConnection(path);
  socket.on('connect', () => {
    connected += 1;
    if (!said && connected >= Number(count)) {
      said = true;
      console.log('holding');
    }
  });
  socket.on('error', () => {});
  socket.on('close', () => setTimeout(hold, 20));
}

for (let i = 0; i < Number(count); i += 1) hold();
