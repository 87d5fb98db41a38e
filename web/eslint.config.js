// Lint for the web interface: the direction of imports between its layers, the host's one door,
// the local store's few users, and snake_case file names. Formatting is Prettier's business.
import babelParser from '@babel/eslint-parser';
import boundaries from 'eslint-plugin-boundaries';
import checkFile from 'eslint-plugin-check-file';

/** One folder per subsystem; none imports another. */
const FEATURES = [
  'pos',
  'sign-in',
  'team',
  'shell',
  'catalogue',
  'food-service',
  'supply',
  'customers',
  'insights',
  'settings',
  'staff',
  'payroll',
  'accounting',
  'tax',
];

/** Top to bottom: each layer may import the layers after it, never one before it. */
const LAYERS = ['app', 'feature', 'ui', 'shared', 'local-data', 'cloud', 'host'];

const below = (layer) => LAYERS.slice(LAYERS.indexOf(layer) + 1);

/** The import-direction policies; test files may also use the helpers in test/. */
function layerPolicies({ tests }) {
  return LAYERS.map((layer) => ({
    from: { element: { type: layer } },
    allow: { to: { element: { types: tests ? [...below(layer), 'test'] : below(layer) } } },
  })).concat([{ from: { element: { type: 'test' } }, allow: { to: { element: { types: below('feature') } } } }]);
}

const parse = (plugins) => ({
  parser: babelParser,
  parserOptions: {
    requireConfigFile: false,
    babelOptions: { babelrc: false, configFile: false, parserOpts: { plugins } },
  },
});

const hostOnly = {
  message: 'Only web/host talks to the native host; use its functions.',
};

export default [
  { ignores: ['dist/**', 'node_modules/**'] },
  { files: ['**/*.ts'], languageOptions: parse(['typescript']) },
  { files: ['**/*.tsx'], languageOptions: parse(['typescript', 'jsx']) },
  {
    files: ['**/*.{ts,tsx}'],
    plugins: { boundaries, 'check-file': checkFile },
    settings: {
      'import/resolver': { node: { extensions: ['.ts', '.tsx', '.js'] } },
      'boundaries/elements': [
        { type: 'app', pattern: 'app' },
        { type: 'feature', pattern: `(${FEATURES.join('|')})`, capture: ['name'] },
        { type: 'ui', pattern: 'ui' },
        { type: 'shared', pattern: 'shared' },
        { type: 'local-data', pattern: 'local-data' },
        { type: 'cloud', pattern: 'cloud' },
        { type: 'host', pattern: 'host' },
        { type: 'test', pattern: 'test' },
      ],
    },
    rules: {
      'boundaries/dependencies': ['error', { default: 'disallow', policies: layerPolicies({ tests: false }) }],
      'no-restricted-syntax': [
        'error',
        { selector: "Identifier[name='__QUILBY__']", ...hostOnly },
        { selector: "Literal[value='__QUILBY__']", ...hostOnly },
      ],
      'check-file/filename-naming-convention': [
        'error',
        { '**/*.{ts,tsx}': 'SNAKE_CASE' },
        { ignoreMiddleExtensions: true },
      ],
    },
  },
  {
    files: ['**/*.test.{ts,tsx}'],
    rules: { 'boundaries/dependencies': ['error', { default: 'disallow', policies: layerPolicies({ tests: true }) }] },
  },
  {
    // Outside pos, the local store is reached through local-data's index, which keeps LocalDb to itself.
    files: [...FEATURES.filter((f) => f !== 'pos').map((f) => `${f}/**`), 'ui/**', 'shared/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '(^|/)local-data/',
              message:
                "Import local-data through its index ('…/local-data'); only app, pos and local-data use the store itself.",
            },
          ],
        },
      ],
    },
  },
  {
    // The composition root uses a feature only through what its index.ts declares and exports.
    files: ['app/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            { regex: `(^|/)(${FEATURES.join('|')})/`, message: "Use the feature through its index ('…/<feature>')." },
          ],
        },
      ],
    },
  },
  {
    // The host's own files and the test helpers that stand in for it.
    files: ['host/**', 'test/**'],
    rules: { 'no-restricted-syntax': 'off' },
  },
];
