// The download test server (tests/support/http_test_server.h) as a child
// process on 127.0.0.1, for the real-window tests.
import { spawn } from 'node:child_process';

export const httpServerExecutable = process.env.NORV_TEST_HTTP_SERVER ?? 'build/tests/norv_test_http_server';

export async function startHttpServer() {
  // Standard input stays open while the server should run.
  const child = spawn(httpServerExecutable, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const match = /port (\d+)/.exec(text);
      if (match) resolve(Number(match[1]));
    });
    child.on('exit', (code) => reject(new Error(`the test server ended with ${code}`)));
  });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  return {
    port,
    url: (path) => `http://127.0.0.1:${port}${path}`,
    async stop() {
      child.stdin.end();
      const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
      await exited;
      clearTimeout(timer);
    },
  };
}
