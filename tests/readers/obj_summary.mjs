// Reads an OBJ file with three.js's OBJ loader and prints what a program that loads OBJ files
// shows of it as JSON: per object its name, vertex positions (distinct ones too), triangles,
// and whether it has normals and texture coordinates.
// Usage: node obj_summary.mjs FILE  Exits 1 when the file cannot be read, 2 when the reader is missing.
import fs from "node:fs";

let OBJLoader;
try {
  ({ OBJLoader } = await import("three/examples/jsm/loaders/OBJLoader.js"));
} catch {
  console.log("missing: three is not installed (scripts/deps.sh installs it)");
  process.exit(2);
}
let text;
try {
  text = fs.readFileSync(process.argv[2], "utf8");
} catch (e) {
  console.log(JSON.stringify({ error: String(e) }));
  process.exit(1);
}
const group = new OBJLoader().parse(text);
const objects = [];
group.traverse((node) => {
  if (!node.isMesh) return;
  const geometry = node.geometry;
  const position = geometry.getAttribute("position");
  const corners = position ? position.count : 0;
  const distinct = new Set();
  for (let i = 0; i < corners; ++i) distinct.add([position.getX(i), position.getY(i), position.getZ(i)].join(","));
  objects.push({
    name: node.name,
    // The loader gives every face corner its own vertex.
    corners,
    positions: distinct.size,
    triangles: corners / 3,
    normals: geometry.getAttribute("normal") !== undefined,
    uvs: geometry.getAttribute("uv") !== undefined,
  });
});
console.log(JSON.stringify({ objects }, null, 1));
