// Runs web modules that no screen calls yet, or screens no menu opens yet, inside the real
// program: the module is bundled by the web interface's own Vite into one script and evaluated
// in the page, where it talks to the real host through window.__QUILBY__ exactly as a page would.
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const root = path.resolve(import.meta.dirname, '..', '..');
const webDir = path.join(root, 'web');

/** The entry bundled as a script that sets window[globalName] to its exports. A module that
 *  talks to the cloud is given the program's `apiBaseUrl`. */
export async function bundlePageModule(entry, globalName, { apiBaseUrl = 'http://127.0.0.1:1/api/v1' } = {}) {
  const { build } = await import(pathToFileURL(path.join(webDir, 'node_modules/vite/dist/node/index.js')).href);
  const out = await build({
    configFile: false,
    root: webDir,
    logLevel: 'silent',
    // An entry here imports React as the web interface's own copy, which the pages use too.
    resolve: { dedupe: ['react', 'react-dom'] },
    define: {
      __API_BASE_URL__: JSON.stringify(apiBaseUrl),
      __APP_VERSION__: JSON.stringify('0.2.6'),
      // A library build leaves it to the caller; pages rendered from a bundle run React's production build.
      'process.env.NODE_ENV': JSON.stringify('production'),
    },
    build: {
      write: false,
      minify: false,
      lib: { entry, formats: ['iife'], name: globalName },
    },
  });
  const chunk = (Array.isArray(out) ? out[0] : out).output[0];
  return `${chunk.code}\nwindow.${globalName} = ${globalName};`;
}

/** Evaluates the bundle in the page of `driver`. */
export async function loadPageModule(driver, code) {
  await driver.executeScript(code);
}
