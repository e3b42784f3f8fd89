// Lint rules of the page. Imports flow one way, shared code -> features -> app: shared folders
// never import a feature or the app, and no feature imports another feature or the app.
import { readdirSync } from 'node:fs';
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

const features = readdirSync(new URL('./src/features', import.meta.url), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);

const relativeEscape = {
  group: ['../*', '../**'],
  message: 'Import through "@/": relative paths stay inside their own folder.',
};

function forbid(regex, message) {
  return { 'no-restricted-imports': ['error', { patterns: [relativeEscape, { regex, message }] }] };
}

export default tseslint.config(
  { ignores: ['dist', 'node_modules'] },
  {
    files: ['src/**/*.{ts,tsx}'],
    extends: [js.configs.recommended, ...tseslint.configs.recommended, reactHooks.configs.flat.recommended],
    languageOptions: { globals: globals.browser },
    rules: {
      'no-restricted-syntax': [
        'error',
        {
          selector: "JSXAttribute[name.name='dangerouslySetInnerHTML']",
          message: 'Stored text is shown as text, never as markup.',
        },
        {
          selector: 'AssignmentExpression[left.property.name=/^(innerHTML|outerHTML)$/]',
          message: 'Stored text is shown as text, never as markup.',
        },
        {
          selector: "CallExpression[callee.property.name='insertAdjacentHTML']",
          message: 'Stored text is shown as text, never as markup.',
        },
      ],
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_' }],
      // Module-level constants are camelCase like every other name (components PascalCase): no
      // kName, no UPPER_CASE. The bundler's build-time defines keep their own spelling.
      '@typescript-eslint/naming-convention': [
        'error',
        {
          selector: 'variable',
          modifiers: ['const', 'global'],
          format: ['camelCase', 'PascalCase'],
          custom: { regex: '^(k[A-Z]|[A-Z][A-Z0-9_]*$)', match: false },
          filter: { regex: '^__\\w+__$', match: false },
        },
      ],
    },
  },
  {
    files: ['src/{lib,components,hooks,types,utils}/**/*.{ts,tsx}'],
    rules: forbid('^@/(features|app)(/|$)', 'Shared code imports no feature and not the app.'),
  },
  {
    // Test support renders the whole page, so the views' tests see what a user does.
    files: ['src/testing/**/*.{ts,tsx}'],
    rules: forbid('^@/features(/|$)', 'Test support reaches the views through the page only.'),
  },
  ...features.map((feature) => ({
    files: [`src/features/${feature}/**/*.{ts,tsx}`],
    rules: forbid(`^@/(app(/|$)|features/(?!${feature}/))`, 'A feature imports only shared code and its own folder.'),
  })),
);
