// The lint of the project's JavaScript: the recommended rules with the
// globals of where each file runs, and the layout the code is written in
// (2-space indent, single quotes, semicolons, trailing commas on multi-line
// lists); `eslint --fix` mends the layout. Part of the style check
// (scripts/style.sh).
import js from '@eslint/js';
import globals from 'globals';
import stylistic from '@stylistic/eslint-plugin';

export default [
  {
    // Built output and what npm installs.
    ignores: ['build*/', 'dist/', 'node_modules/', 'test-results/', 'web/**/generated/'],
  },
  js.configs.recommended,
  {
    languageOptions: { ecmaVersion: 2024, sourceType: 'module' },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    plugins: { '@stylistic': stylistic },
    rules: {
      // `catch (e) {}` is how the page scripts say "ignore this failure";
      // rest siblings leave a key out of a copy on purpose.
      'no-unused-vars': ['error', { caughtErrors: 'none', ignoreRestSiblings: true }],
      // No line length: long table rows and messages read better whole, and
      // no formatter here breaks lines.
      '@stylistic/indent': ['error', 2, { SwitchCase: 1 }],
      '@stylistic/semi': ['error', 'always'],
      '@stylistic/quotes': ['error', 'single', { avoidEscape: true, allowTemplateLiterals: 'always' }],
      '@stylistic/comma-dangle': ['error', 'always-multiline'],
      '@stylistic/no-trailing-spaces': 'error',
      '@stylistic/eol-last': 'error',
      '@stylistic/no-tabs': 'error',
      '@stylistic/no-multiple-empty-lines': ['error', { max: 1 }],
      '@stylistic/no-multi-spaces': ['error', { ignoreEOLComments: true }],
      '@stylistic/keyword-spacing': 'error',
      '@stylistic/space-before-blocks': 'error',
      '@stylistic/space-before-function-paren': ['error', { anonymous: 'always', named: 'never', asyncArrow: 'always' }],
      '@stylistic/space-in-parens': 'error',
      '@stylistic/space-infix-ops': 'error',
      '@stylistic/space-unary-ops': 'error',
      '@stylistic/object-curly-spacing': ['error', 'always'],
      '@stylistic/array-bracket-spacing': 'error',
      '@stylistic/block-spacing': 'error',
      '@stylistic/comma-spacing': 'error',
      '@stylistic/key-spacing': 'error',
      '@stylistic/semi-spacing': 'error',
      '@stylistic/arrow-parens': ['error', 'always'],
      '@stylistic/arrow-spacing': 'error',
      '@stylistic/function-call-spacing': 'error',
      '@stylistic/template-curly-spacing': 'error',
      '@stylistic/rest-spread-spacing': 'error',
      '@stylistic/dot-location': ['error', 'property'],
      '@stylistic/new-parens': 'error',
      '@stylistic/no-extra-semi': 'error',
      '@stylistic/spaced-comment': ['error', 'always'],
    },
  },
  {
    // The game and the gallery in the page; the build defines __TEST_BUILD__.
    files: ['web/game/**', 'web/gallery/**'],
    languageOptions: { globals: { ...globals.browser, __TEST_BUILD__: 'readonly' } },
  },
  {
    // The page scripts the shell injects: each a classic script of its own,
    // but those of src/inject/event, modules bundled into one. The shell
    // writes the bridge's label and address into bridge_internals.js.
    files: ['src/inject/**/*.js'],
    ignores: ['src/inject/event/**'],
    languageOptions: {
      sourceType: 'script',
      globals: { ...globals.browser, NORV_WINDOW_LABEL: 'readonly', NORV_BRIDGE_ENDPOINT: 'readonly' },
    },
  },
  {
    files: ['src/inject/event/**/*.js'],
    languageOptions: { globals: globals.browser },
  },
  {
    // Page scripts of the benchmarks, loaded into the page as classic scripts.
    files: ['bench/*.js'],
    languageOptions: { sourceType: 'script', globals: globals.browser },
  },
  {
    // Node programs: the builds, the tools, the tests and the benchmarks'
    // drivers. The tests also hand functions to the page, which run there and
    // may name the test build's handles.
    files: ['**/*.mjs', 'tools/**', 'tests/**'],
    languageOptions: {
      globals: { ...globals.node, ...globals.browser, __murloTest: 'readonly', __pads: 'readonly' },
    },
  },
  {
    // Its bytes are hashed into the pages' content-security policy as they stand.
    files: ['tools/pack_assets/hashed_script.js'],
    rules: { '@stylistic/quotes': 'off' },
  },
];
