// The picture of the equation just solved: y = ax² + bx + c with both axes where they fall in
// the view, numbered ticks at round values, the real roots and the vertex marked and labelled,
// drawn from the program's own values (the coefficients, the stored discriminant and the roots
// as computed, not as shown). Its caption says in Italian what it shows, and where the
// program's binary arithmetic decides a case that the decimal equation as typed would not, it
// says so.

const width = 240;
const height = 180;
const svg = "http://www.w3.org/2000/svg";
const digits = new Intl.NumberFormat("it-IT", { maximumSignificantDigits: 4, useGrouping: false });
// Negative zero is shown as 0, as the program does.
const say = (v) => digits.format(v === 0 ? 0 : v);

function element(name, attributes, text) {
  const e = document.createElementNS(svg, name);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}

// The equation as it is read: y = 2x² − 3x + 1, the terms of value 0 left out but for a.
function formula(a, b, c) {
  const term = (v, x) => (v === 0 ? "" : ` ${v < 0 ? "−" : "+"} ${Math.abs(v) === 1 && x ? "" : say(Math.abs(v))}${x}`);
  return `y = ${a < 0 ? "−" : ""}${Math.abs(a) === 1 ? "" : say(Math.abs(a))}x²${term(b, "x")}${term(c, "")}`;
}

// A value as a person reads it off the picture: one far smaller than the view's size, yet not
// 0, is "quasi 0" rather than seventeen decimals.
function value(v, size) {
  if (v !== 0 && Math.abs(v) < size * 1e-6) return "quasi 0";
  return say(v);
}

// The exact value of the decimal the shortest form of x names, as [integer, power of ten]; a
// coefficient of at most four characters is that decimal.
function decimal(x) {
  const [digitsPart, exponent = "0"] = String(x).split("e");
  const [whole, fraction = ""] = digitsPart.split(".");
  return [BigInt(whole + fraction), Number(exponent) - fraction.length];
}

// The sign of b² − 4ac with a, b and c the decimals as typed, computed exactly.
function exactSign(a, b, c) {
  const [ma, ea] = decimal(a);
  const [mb, eb] = decimal(b);
  const [mc, ec] = decimal(c);
  const low = Math.min(2 * eb, ea + ec);
  const scale = (m, e) => m * 10n ** BigInt(e - low);
  const exact = scale(mb * mb, 2 * eb) - 4n * scale(ma * mc, ea + ec);
  return exact > 0n ? 1 : exact < 0n ? -1 : 0;
}

// Whether a decimal as typed is a binary number exactly: the fives of its denominator cancel.
function exactInBinary(x) {
  const [m, e] = decimal(x);
  return e >= 0 || m % 5n ** BigInt(-e) === 0n;
}

// Where the program's sign of d is not that of the decimal equation: said in plain words.
function note({ a, b, c, d }) {
  const exact = exactSign(a, b, c);
  if (exact === Math.sign(d)) return "";
  const meets = { 0: "toccherebbe l'asse x in un solo punto", 1: "lo incontrerebbe in due punti", "-1": "non lo incontrerebbe" };
  const found = { 0: "uguale a 0", 1: "positivo", "-1": "negativo" };
  const gives = { 0: "una sola soluzione", 1: "due soluzioni distinte", "-1": "soluzioni complesse" };
  const inexact = [a, b, c].filter((x) => !exactInBinary(x)).map((x) => say(Math.abs(x)));
  const which = inexact.length === 0 ? "" : `, dove ${inexact.join(" e ")} non ${inexact.length > 1 ? "sono esatti" : "è esatto"},`;
  const superscript = (t) => [...t].map((ch) => "⁰¹²³⁴⁵⁶⁷⁸⁹"["0123456789".indexOf(ch)] ?? (ch === "-" ? "⁻" : "")).join("");
  const [m, e] = d.toExponential(1).split("e");
  const size = d === 0 ? "" : ` (circa ${m.replace(".", ",").replace("-", "−")} × 10${superscript(e)})`;
  return (
    ` Nota: con i numeri decimali scritti la parabola ${meets[exact]}; il programma calcola in binario${which} ` +
    `e trova un discriminante ${found[Math.sign(d)]}${size}: per questo dà ${gives[Math.sign(d)]}.`
  );
}

// What the picture shows, in words; size is the view's height, for values too small to read.
export function describe({ a, b, c, d, roots }, size = Math.abs(d / (4 * a)) || 1) {
  const xv = -b / (2 * a);
  const yv = -d / (4 * a);
  const sorted = [...roots].sort((p, q) => p - q);
  const meets = [
    "non incontra l'asse x: nessuna radice reale",
    `tocca l'asse x solo in x = ${say(sorted[0])}`,
    `incontra l'asse x in x = ${say(sorted[0])} e in x = ${say(sorted[1])}`,
  ][roots.length];
  const words = `Grafico della parabola ${formula(a, b, c)}: ${meets}; vertice in (${say(xv)}; ${value(yv, size)}).`;
  return words + note({ a, b, c, d });
}

// A round step (1, 2 or 5 times a power of ten) that cuts span into about five parts.
function roundStep(span) {
  const raw = span / 5;
  const power = 10 ** Math.floor(Math.log10(raw));
  return [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw);
}

// [from, to, step]: the range padded, then widened to whole steps.
function rounded(lo, hi) {
  const pad = (hi - lo) * 0.08;
  const step = roundStep(hi - lo + 2 * pad);
  return [Math.floor((lo - pad) / step) * step, Math.ceil((hi + pad) / step) * step, step];
}

// The view: x around the vertex with the roots well inside, as far again as the parabola takes
// to rise by the vertex's depth, so that different equations look different; x = 0 taken in
// where that at most doubles the width. Where the parabola is so flat there that its roots or
// its depth are nothing beside the vertex's place (d about 0), a quarter of that distance. y
// from the axis to what the curve reaches, so the vertex's distance from the axis is as it is.
export function view({ a, b, d, roots }) {
  const xv = -b / (2 * a);
  const yv = -d / (4 * a);
  let half = Math.max(0, ...roots.map((r) => Math.abs(r - xv)), Math.sqrt(Math.abs(yv / a)));
  if (half <= Math.abs(xv) * 1e-3) half = Math.abs(xv) / 4;
  if (!(half > 0)) half = 1;
  let [x0, x1] = [xv - 1.5 * half, xv + 1.5 * half];
  if (x0 > 0 && x0 < x1 - x0) x0 = 0;
  if (x1 < 0 && -x1 < x1 - x0) x1 = 0;
  const x = rounded(x0, x1);
  const y = (t) => a * t * t + b * t - (d - b * b) / (4 * a);
  const ys = [0, yv, y(x[0]), y(x[1])];
  return { x, y: rounded(Math.min(...ys), Math.max(...ys)) };
}

// The ticks of a range: every whole step, with its label.
function ticks([from, to, step]) {
  const places = Math.max(0, -Math.floor(Math.log10(step) + 1e-9));
  const label = new Intl.NumberFormat("it-IT", { maximumFractionDigits: places, useGrouping: false });
  const list = [];
  for (let k = Math.round(from / step); k <= Math.round(to / step); k++) list.push([k * step, label.format(k * step || 0)]);
  return list;
}

// Draws values ({a, b, c, d, roots}) into the figure: its svg and its caption; shows it.
export function drawEquation(figure, values) {
  const { a, b, d, roots } = values;
  const plot = figure.querySelector("svg");
  const { x, y } = view(values);
  const xTicks = ticks(x);
  const yTicks = ticks(y);
  const left = 8 + 6 * Math.max(...yTicks.map(([, t]) => t.length));
  const [right, top, bottom] = [width - 14, 8, height - 18];
  const px = (v) => left + ((v - x[0]) / (x[1] - x[0])) * (right - left);
  const py = (v) => bottom - ((v - y[0]) / (y[1] - y[0])) * (bottom - top);
  const xv = -b / (2 * a);
  const yv = -d / (4 * a);
  const parts = [];
  const finite = [...x, ...y, px(xv), py(yv)].every(Number.isFinite);
  if (finite) {
    for (const [v, t] of xTicks) {
      parts.push(element("line", { class: "grid", x1: px(v), y1: top, x2: px(v), y2: bottom }));
      parts.push(element("text", { class: "tick", x: px(v), y: height - 5, "text-anchor": "middle" }, t));
    }
    for (const [v, t] of yTicks) {
      parts.push(element("line", { class: "grid", x1: left, y1: py(v), x2: right, y2: py(v) }));
      parts.push(element("text", { class: "tick", x: left - 3, y: py(v) + 3.5, "text-anchor": "end" }, t));
    }
    parts.push(element("line", { class: "axis", x1: left, y1: py(0), x2: right, y2: py(0) }));
    if (x[0] <= 0 && 0 <= x[1]) parts.push(element("line", { class: "axis", x1: px(0), y1: top, x2: px(0), y2: bottom }));
    // A parabola is a quadratic Bézier curve: from edge to edge, its control point where the
    // tangents at the edges meet, at the vertex's x and twice the vertex's depth.
    const f = (t) => a * (t - xv) * (t - xv) + yv;
    const mid = (x[0] + x[1]) / 2;
    const control = f(x[0]) + (mid - x[0]) * 2 * a * (x[0] - xv);
    parts.push(element("path", { class: "curve", d: `M${px(x[0])} ${py(f(x[0]))}Q${px(mid)} ${py(control)} ${px(x[1])} ${py(f(x[1]))}` }));
    parts.push(...marks(values, px, py, y[1] - y[0]));
  }
  plot.replaceChildren(...parts);
  const caption = figure.querySelector("figcaption");
  caption.textContent = describe(values, y[1] - y[0]);
  figure.hidden = false;
}

// The roots as rings on the axis and the vertex as a square, each with its value beside it,
// away from the curve: below the axis where the parabola opens upwards, above where it opens
// downwards.
function marks({ a, b, d, roots }, px, py, size) {
  const parts = [];
  const up = a > 0;
  const xv = -b / (2 * a);
  const yv = -d / (4 * a);
  const label = (x, y, anchor, text) => {
    const room = text.length * 3.2;
    const at = anchor === "middle" ? Math.min(Math.max(x, 4 + room), width - 4 - room) : x;
    return element("text", { class: "label", x: at, y, "text-anchor": anchor }, text);
  };
  const sorted = [...roots].sort((p, q) => p - q);
  // The roots' labels on the outer side of each root; the vertex's a line further off.
  const rootLine = py(0) + (up ? 12 : -6);
  sorted.forEach((r, i) => {
    parts.push(element("circle", { class: "root", cx: px(r), cy: py(0), r: 4.5 }));
    if (roots.length === 2) parts.push(label(px(r) + (i === 0 ? -4 : 4), rootLine, i === 0 ? "end" : "start", `x = ${say(r)}`));
  });
  const [cx, cy] = [px(xv), py(yv)];
  parts.push(element("rect", { class: "vertex", x: cx - 3.5, y: cy - 3.5, width: 7, height: 7 }));
  const text = `vertice (${say(xv)}; ${value(yv, size)})`;
  const apart = roots.length === 2 ? 11 : 0;
  const y = up ? Math.min(Math.max(cy + 15, rootLine + apart), height - 20) : Math.max(Math.min(cy - 8, rootLine - apart), 14);
  parts.push(label(cx, y, "middle", text));
  return parts;
}
