// True only in the test build of the page (an esbuild define); false under
// node and in the shipped page.
export const TEST_BUILD = typeof __TEST_BUILD__ !== 'undefined' && __TEST_BUILD__;
