// Formatting of the page. The stylesheet keeps double quotes: the program's own tests read its
// palette selectors (`[data-palette="ocean"]`) to check the window's first colour.
export default {
  singleQuote: true,
  printWidth: 120,
  overrides: [{ files: '*.css', options: { singleQuote: false } }],
};
