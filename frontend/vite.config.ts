import { defineConfig } from "vite";

// One script and one style sheet under fixed names: the shell compiles dist/ into its file table.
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
        entryFileNames: "assets/index-main.js",
        assetFileNames: "assets/index-main[extname]",
      },
    },
  },
  server: { port: 1420, strictPort: true },
});
