// Reads MaterialX documents with the MaterialX library's own WebAssembly build: validates each
// document against the standard libraries and generates a GLSL pixel shader for every material.
// Usage: node mtlx_check.mjs FILE...  Prints one line per document and per material; exits 1
// when a document does not validate or a material gives no shader, 2 when the library is missing.
import { createRequire } from "node:module";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

const require = createRequire(import.meta.url);
let bin;
try {
  bin = path.join(path.dirname(require.resolve("@needle-tools/materialx/package.json")), "bin") + path.sep;
} catch {
  console.log("missing: @needle-tools/materialx is not installed (scripts/deps.sh installs it)");
  process.exit(2);
}
// The library's loader is an Emscripten module that reads its files through node's require.
globalThis.require = require;
globalThis.__dirname = bin;
globalThis.__filename = bin + "JsMaterialXGenShader.js";
const { default: MaterialX } = await import(pathToFileURL(bin + "JsMaterialXGenShader.js").href);
const mx = await MaterialX({ locateFile: (file) => bin + (file.endsWith(".data") ? file + ".txt" : file) });
const generator = mx.GlslShaderGenerator.create();
const context = new mx.GenContext(generator);
const libraries = mx.loadStandardLibraries(context);

const message = (error) => (typeof error === "number" ? mx.getExceptionMessage(error) : String(error?.message ?? error));
let failed = false;
for (const file of process.argv.slice(2)) {
  const doc = mx.createDocument();
  try {
    await mx.readFromXmlString(doc, fs.readFileSync(file, "utf8"));
  } catch (error) {
    console.log(`${file}: unreadable: ${message(error)}`);
    failed = true;
    continue;
  }
  doc.setDataLibrary(libraries);
  const result = {};
  if (doc.validate(result)) {
    console.log(`${file}: valid MaterialX ${doc.getVersionString()}`);
  } else {
    console.log(`${file}: invalid: ${String(result.message).trim().replace(/\n/g, " | ")}`);
    failed = true;
  }
  for (const material of doc.getMaterialNodes()) {
    const name = material.getNamePath();
    try {
      const shader = generator.generate(name, material, context);
      const lines = shader.getSourceCode("pixel").split("\n").length;
      console.log(`material ${name}: GLSL pixel shader of ${lines} lines`);
    } catch (error) {
      console.log(`material ${name}: no shader: ${message(error)}`);
      failed = true;
    }
  }
}
process.exit(failed ? 1 : 0);
