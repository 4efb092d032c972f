// The picture of the equation just solved: y = ax² + bx + c over a range that holds its vertex
// and its real roots, the axes, and the roots marked, drawn from the program's own values (the
// coefficients, the stored discriminant and the roots as computed, not as shown). Its name says
// in Italian what it shows.

const width = 240;
const height = 180;
const margin = 12;
const svg = "http://www.w3.org/2000/svg";
const number = new Intl.NumberFormat("it-IT", { maximumSignificantDigits: 6, useGrouping: false });
// Negative zero is shown as 0, as the program does.
const say = (v) => number.format(v === 0 ? 0 : v);

function element(name, attributes) {
  const e = document.createElementNS(svg, name);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  return e;
}

// The equation as it is read: y = 2x² − 3x + 1, the terms of value 0 left out but for a.
function formula(a, b, c) {
  const term = (v, x) => (v === 0 ? "" : ` ${v < 0 ? "−" : "+"} ${Math.abs(v) === 1 && x ? "" : say(Math.abs(v))}${x}`);
  return `y = ${a < 0 ? "−" : ""}${Math.abs(a) === 1 ? "" : say(Math.abs(a))}x²${term(b, "x")}${term(c, "")}`;
}

// What the picture shows, in words.
export function describe({ a, b, c, d, roots }) {
  const xv = -b / (2 * a);
  const yv = -d / (4 * a);
  const sorted = [...roots].sort((p, q) => p - q);
  const meets = [
    "non incontra l'asse x: nessuna radice reale",
    `tocca l'asse x solo in x = ${say(sorted[0])}`,
    `incontra l'asse x in x = ${say(sorted[0])} e in x = ${say(sorted[1])}`,
  ][roots.length];
  return `Grafico della parabola ${formula(a, b, c)}: ${meets}; vertice in (${say(xv)}; ${say(yv)})`;
}

// The range of x: the vertex in the middle, the roots well inside; where the roots are one or
// none, wide enough for the parabola to rise from its vertex as far again.
function span({ a, b, d, roots }) {
  const xv = -b / (2 * a);
  const far = Math.max(0, ...roots.map((r) => Math.abs(r - xv)));
  const half = far > 0 ? far : Math.sqrt(Math.abs(d / (4 * a * a))) || Math.abs(xv) || 1;
  return [xv - 1.5 * half, xv + 1.5 * half];
}

// Draws values ({a, b, c, d, roots}) into the figure's svg and shows the figure.
export function drawEquation(figure, values) {
  const { a, d, roots } = values;
  const plot = figure.querySelector("svg");
  const [x0, x1] = span(values);
  const xv = (x0 + x1) / 2;
  const yv = -d / (4 * a);
  const y = (x) => a * (x - xv) * (x - xv) + yv;
  const yEdge = y(x0);
  let [ylo, yhi] = [Math.min(0, yv, yEdge), Math.max(0, yv, yEdge)];
  const pad = (yhi - ylo) * 0.08;
  [ylo, yhi] = [ylo - pad, yhi + pad];
  const px = (x) => margin + ((x - x0) / (x1 - x0)) * (width - 2 * margin);
  const py = (v) => height - margin - ((v - ylo) / (yhi - ylo)) * (height - 2 * margin);
  const parts = [];
  if ([x0, x1, ylo, yhi, px(xv), py(yv), py(yEdge)].every(Number.isFinite) && x1 > x0 && yhi > ylo) {
    const axis = py(0);
    parts.push(element("line", { class: "axis", x1: 0, y1: axis, x2: width, y2: axis }));
    if (x0 <= 0 && 0 <= x1) parts.push(element("line", { class: "axis", x1: px(0), y1: 0, x2: px(0), y2: height }));
    // A parabola is a quadratic Bézier curve: from edge to edge, its control point where the
    // tangents at the edges meet, at the vertex's x and twice the vertex's depth.
    const control = py(2 * yv - yEdge);
    parts.push(element("path", { class: "curve", d: `M${px(x0)} ${py(yEdge)}Q${px(xv)} ${control} ${px(x1)} ${py(yEdge)}` }));
    for (const r of roots) {
      parts.push(element("circle", { class: "root", cx: px(r), cy: axis, r: 4 }));
    }
    parts.push(element("circle", { class: "vertex", cx: px(xv), cy: py(yv), r: 2.5 }));
  }
  plot.replaceChildren(...parts);
  plot.setAttribute("aria-label", describe(values));
  figure.hidden = false;
}
