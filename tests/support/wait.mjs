// Waiting in tests for what they need, up to a deadline, never a count of
// looks: the machines they run on are often loaded.

// What `until` rejects with when the deadline has passed.
export class WaitTimeout extends Error {}

// Resolves with `check()`'s first truthy value (awaited, where it is a
// promise), looking every `everyMs` for up to `timeoutMs`; rejects naming
// `what` after that (a WaitTimeout). A check that throws ends the wait with
// its error.
export async function until(check, what, timeoutMs = 30000, everyMs = 100) {
  for (const deadline = Date.now() + timeoutMs; ;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new WaitTimeout(`${what} did not happen within ${timeoutMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, everyMs));
  }
}
