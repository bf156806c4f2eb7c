import { defineConfig } from "vite";

// One script and one style sheet, named after a hash of their content so that a new build is never
// served from an old one's cache; the shell compiles whatever dist/ holds into its file table.
export default defineConfig({
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: false,
    rollupOptions: {
      output: {
        inlineDynamicImports: true,
        entryFileNames: "assets/index-[hash].js",
        assetFileNames: "assets/index-[hash][extname]",
      },
    },
  },
  server: { port: 1420, strictPort: true },
});
