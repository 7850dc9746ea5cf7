// Reads a USD file with TinyUSDZ's WebAssembly build and prints what a USD program shows of it
// as JSON: the meshes (path, point and triangle counts, bound material), the materials
// (preview surface values) and the transform hierarchy (world translation of every prim).
// The reader gives each corner its own vertex where normals or coordinates vary per face:
// "points" counts its vertices, "positions" the distinct point positions among them.
// Usage: node usd_summary.mjs FILE  Exits 1 when the file cannot be read, 2 when the reader is missing.
import { createRequire } from "node:module";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

const require = createRequire(import.meta.url);
let dir;
try {
  dir = path.dirname(require.resolve("tinyusdz/package.json")) + path.sep;
} catch {
  console.log("missing: tinyusdz is not installed (scripts/deps.sh installs it)");
  process.exit(2);
}
// The package is built for browsers only: it is loaded as a page would load it, with the
// WebAssembly module handed over instead of fetched.
process.type = "renderer";
globalThis.window = {};
const { default: init } = await import(pathToFileURL(dir + "tinyusdz.js").href);
const native = await init({ wasmBinary: fs.readFileSync(dir + "tinyusdz.wasm") });
const file = process.argv[2];
const usd = new native.TinyUSDZLoaderNative();
if (!usd.loadFromBinary(fs.readFileSync(file), file)) {
  console.log(JSON.stringify({ error: usd.error() || "not loaded" }));
  process.exit(1);
}
const list = (v) => Array.from(v ?? []);
const meshes = [];
const bound = new Set();
for (let i = 0; i < usd.numMeshes(); ++i) {
  const mesh = usd.getMesh(i);
  const points = list(mesh.points);
  const positions = new Set();
  for (let p = 0; p < points.length; p += 3) positions.add(points.slice(p, p + 3).join(","));
  meshes.push({
    path: mesh.absPath,
    points: points.length / 3,
    positions: positions.size,
    triangles: list(mesh.faceVertexIndices).length / 3,
    normals: list(mesh.normals).length / 3,
    material: mesh.materialId,
  });
  if (mesh.materialId >= 0) bound.add(mesh.materialId);
}
const materials = [...bound].sort().map((id) => {
  const m = usd.getMaterial(id);
  return { id, diffuseColor: list(m.diffuseColor), emissiveColor: list(m.emissiveColor), roughness: m.roughness,
           metallic: m.metallic, diffuseTexture: m.diffuseColorTextureId ?? -1 };
});
const nodes = [];
const walk = (node) => {
  const g = list(node.globalMatrix);
  nodes.push({ path: node.absPath, type: node.nodeType, translation: g.length === 16 ? [g[12], g[13], g[14]] : [] });
  for (const child of node.children ?? []) walk(child);
};
for (let i = 0; i < usd.numRootNodes(); ++i) walk(usd.getRootNode(i));
console.log(JSON.stringify({ meshes, materials, nodes }, null, 1));
