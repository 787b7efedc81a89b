// Runs the benchmark suite once for each kernel set this machine has (through TEXT_CASE_KERNELS),
// the portable code included, and prints per set, text and operation our throughput, ICU's and
// the ratio; then the ratios of every set side by side, and title case's time over the slower of
// upper and lower case for every set.
//   node bench/compare.mjs <build dir> [--paired=ROUNDS] [--sets=a,b] [benchmark options...]
// Each benchmark runs several times, its repetitions shuffled among the others so that a machine
// whose speed drifts treats both sides of a ratio alike, and the median counts; pass
// --benchmark_repetitions=1 for a quick look.
//
// A machine that drifts between a fast and a slow phase for seconds at a time can still land one
// side's median in one phase and the other's in the other. With --paired=ROUNDS each ratio is
// measured again that many times, ours and ICU's run back to back in one process for each round,
// so that both sides of a round share a phase; the median of the rounds' ratios is printed beside
// the first, and the goals are judged on it.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';

const [build, ...rest] = process.argv.slice(2);
if (!build) {
  console.error('usage: node bench/compare.mjs <build dir> [--paired=ROUNDS] [--sets=a,b] [benchmark options...]');
  process.exit(2);
}
const valueOf = (name) => rest.find((option) => option.startsWith(`--${name}=`))?.split('=')[1];
const pairedRounds = Number(valueOf('paired') ?? 0);
const options = rest.filter((option) => !option.startsWith('--paired=') && !option.startsWith('--sets='));
const binary = join(build, 'bench', 'text_case_benchmark');

// The benchmarks' runs, each with its name, throughput and allocations, from one process.
const runBenchmarks = (set, args) => {
  const output = execFileSync(binary, ['--benchmark_format=json', ...args], {
    encoding: 'utf8', maxBuffer: 64 << 20, env: { ...process.env, TEXT_CASE_KERNELS: set },
  });
  // Counters that are zero in every run have no spread; the suite writes that as NaN, which JSON
  // lacks.
  return JSON.parse(output.replace(/\bNaN\b/g, 'null'));
};

const machineSets = runBenchmarks('', ['--benchmark_filter=^memcpy/copy/short_demo$',
  '--benchmark_min_time=0.001']).context.kernel_sets.split(',');
const sets = valueOf('sets')?.split(',') ?? machineSets;

// The ratio goals: 4x ICU for every vector set, 2x for the portable code. Short texts, which every
// set converts with the portable code, are judged as their callers hold them, into a string kept
// from call to call (as ICU writes into its caller's buffer), against 4x. The 64 MiB texts show
// what a large call costs (a fresh result, its pages faulted in), with no goal of their own.
const short = (text) => text.startsWith('short_');
const goalFor = (set, text) => (set === 'portable' && !short(text) ? 2 : 4);
const judgedSide = (text) => (short(text) ? 'into' : 'ours');
const operations = ['title', 'upper', 'lower'];
const large = (text) => text.endsWith('_64MiB');
const fixed = (value, digits) => (value === undefined ? '-' : value.toFixed(digits));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const print = (rows) => {
  const widths = rows[0].map((_, column) => Math.max(...rows.map((row) => row[column].length)));
  for (const row of rows) console.log(row.map((cell, column) => cell.padEnd(widths[column])).join('  ').trimEnd());
};

const judged = new Map();  // `${set} ${operation}/${text}` -> the ratio the goal is judged on
// Title case against the slower of upper and lower case, from the same side: at most 1.5 times
// as long.
const titleGoal = 1.5;
const titleOverSlower = new Map();  // `${set} ${text}` -> title case's time over the slower's
let missed = 0;
let texts = [];
for (const set of sets) {
  const report = runBenchmarks(set, ['--benchmark_repetitions=5', '--benchmark_min_time=0.1',
    '--benchmark_enable_random_interleaving=true', ...options]);
  if (report.context.active_kernels !== set) {
    console.log(`\n${set}: not on this machine, skipped`);
    continue;
  }
  const runs = report.benchmarks;
  const medians = runs.filter((b) => b.aggregate_name === 'median');
  const benchmarks = (medians.length > 0 ? medians : runs).map((b) => ({ ...b, name: b.run_name }));
  const throughput = new Map(benchmarks.map((b) => [b.name, b.bytes_per_second / 1e6]));
  const allocations = new Map(benchmarks.map((b) => [b.name, b.allocations]));
  texts = [...new Set(benchmarks.map((b) => b.name.split('/')[2]))];

  const pairedRatio = new Map();
  for (const text of pairedRounds > 0 ? texts.filter((each) => !large(each)) : []) {
    for (const operation of operations) {
      if (!throughput.has(`ours/${operation}/${text}`)) continue;
      const ratios = [];
      for (let round = 0; round < pairedRounds; ++round) {
        const side = judgedSide(text);
        const pair = runBenchmarks(set, [`--benchmark_filter=^(${side}|icu)/${operation}/${text}$`,
          '--benchmark_min_time=0.05']).benchmarks;
        const speed = (name) => pair.find((b) => b.name.startsWith(`${name}/`)).bytes_per_second;
        ratios.push(speed(side) / speed('icu'));
      }
      pairedRatio.set(`${operation}/${text}`, median(ratios));
    }
  }

  // Title case's time over the slower of upper and lower case: with --paired, the median of rounds
  // that run the three back to back in one process; otherwise from the medians above.
  for (const text of texts.filter((each) => !large(each))) {
    const side = judgedSide(text);
    const overSlower = (speed) =>
      Math.min(speed('upper'), speed('lower')) / speed('title');
    if (!operations.every((operation) => throughput.has(`${side}/${operation}/${text}`))) continue;
    if (pairedRounds === 0) {
      titleOverSlower.set(`${set} ${text}`, overSlower((operation) => throughput.get(`${side}/${operation}/${text}`)));
      continue;
    }
    const rounds = [];
    for (let round = 0; round < pairedRounds; ++round) {
      const three = runBenchmarks(set, [`--benchmark_filter=^${side}/(title|upper|lower)/${text}$`,
        '--benchmark_min_time=0.05']).benchmarks;
      rounds.push(overSlower((operation) =>
        three.find((b) => b.name.startsWith(`${side}/${operation}/`)).bytes_per_second));
    }
    titleOverSlower.set(`${set} ${text}`, median(rounds));
  }

  // Each operation beside ICU's, and beside a memcpy of the same text: the limit it could reach.
  // "into" is the same conversion into a string the caller keeps, as ICU writes into its
  // caller's buffer.
  console.log(`\n==== ${set}`);
  const rows = [['text', 'operation', 'ours MB/s', 'ICU MB/s', 'ratio', 'paired', 'goal',
    'into ratio', 'ours GB/s', 'memcpy GB/s']];
  for (const text of texts) {
    const copy = throughput.get(`memcpy/copy/${text}`);
    for (const operation of [...operations, 'quote']) {
      const ours = throughput.get(`ours/${operation}/${text}`);
      if (ours === undefined) continue;
      const icu = throughput.get(`icu/${operation}/${text}`);
      const ratio = icu ? ours / icu : undefined;
      const into = throughput.get(`into/${operation}/${text}`);
      const paired = pairedRatio.get(`${operation}/${text}`);
      const judgedRatio = paired ?? (short(text) && into && icu ? into / icu : ratio);
      const goal = large(text) || !operations.includes(operation) ? undefined : goalFor(set, text);
      const met = goal === undefined || judgedRatio === undefined ? ''
        : judgedRatio >= goal ? `>= ${goal} met` : `>= ${goal} MISSED`;
      if (met.endsWith('MISSED')) ++missed;
      if (judgedRatio !== undefined) judged.set(`${set} ${operation}/${text}`, judgedRatio);
      rows.push([text, operation, fixed(ours, 0), fixed(icu, 0), ratio ? `${fixed(ratio, 2)}x` : '',
        paired ? `${fixed(paired, 2)}x` : '', met, into && icu ? `${fixed(into / icu, 2)}x` : '',
        fixed(ours / 1000, 2), copy === undefined ? '' : fixed(copy / 1000, 1)]);
    }
  }
  for (const [name, mbps] of throughput) {
    if (name.startsWith('record/')) {
      rows.push([name.split('/')[2], name.split('/')[1], fixed(mbps, 0), '', '', '',
        `${fixed(allocations.get(name), 4)} allocations per call`, '', '', '']);
    }
  }
  print(rows);
}

// Every set side by side: the ratio to ICU that each goal is judged on.
const measured = sets.filter((set) => [...judged.keys()].some((key) => key.startsWith(`${set} `)));
console.log('\n==== ratio to ICU, every set');
const summary = [['text', 'operation', ...measured]];
for (const text of texts) {
  for (const operation of operations) {
    if (!measured.some((set) => judged.has(`${set} ${operation}/${text}`))) continue;
    summary.push([text, operation,
      ...measured.map((set) => `${fixed(judged.get(`${set} ${operation}/${text}`), 2)}x`)]);
  }
}
print(summary);
console.log(missed === 0 ? '\nevery ratio goal met' : `\n${missed} ratio goal(s) missed`);

// Title case's time over the slower of upper and lower case, every set side by side.
console.log(`\n==== title case over the slower of upper and lower case (goal: at most ${titleGoal}x)`);
const titleRows = [['text', ...measured]];
let titleMissed = 0;
for (const text of texts) {
  if (!measured.some((set) => titleOverSlower.has(`${set} ${text}`))) continue;
  titleRows.push([text, ...measured.map((set) => {
    const ratio = titleOverSlower.get(`${set} ${text}`);
    if (ratio !== undefined && ratio > titleGoal) ++titleMissed;
    return ratio === undefined ? '-' : `${fixed(ratio, 2)}x`;
  })]);
}
print(titleRows);
console.log(titleMissed === 0 ? '\nevery title-case goal met' : `\n${titleMissed} title-case goal(s) missed`);
