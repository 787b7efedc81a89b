// Runs the benchmark suite and prints, per text and operation, our throughput, ICU's and the ratio.
//   node bench/compare.mjs <build dir> [--paired=ROUNDS] [benchmark options...]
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
  console.error('usage: node bench/compare.mjs <build dir> [--paired=ROUNDS] [benchmark options...]');
  process.exit(2);
}
const pairedOption = rest.find((option) => option.startsWith('--paired='));
const pairedRounds = pairedOption ? Number(pairedOption.split('=')[1]) : 0;
const options = rest.filter((option) => option !== pairedOption);
const binary = join(build, 'bench', 'text_case_benchmark');

// The benchmarks' runs, each with its name, throughput and allocations, from one process.
const runBenchmarks = (args) => {
  const output = execFileSync(binary, ['--benchmark_format=json', ...args],
    { encoding: 'utf8', maxBuffer: 64 << 20 });
  // Counters that are zero in every run have no spread; the suite writes that as NaN, which JSON
  // lacks.
  return JSON.parse(output.replace(/\bNaN\b/g, 'null')).benchmarks;
};

const runs = runBenchmarks(['--benchmark_repetitions=5', '--benchmark_min_time=0.1',
  '--benchmark_enable_random_interleaving=true', ...options]);
const medians = runs.filter((b) => b.aggregate_name === 'median');
const benchmarks = (medians.length > 0 ? medians : runs).map((b) => ({ ...b, name: b.run_name }));

const throughput = new Map(benchmarks.map((b) => [b.name, b.bytes_per_second / 1e6]));
const allocations = new Map(benchmarks.map((b) => [b.name, b.allocations]));
// The ratio goals hold for the 64 KiB texts; the 64 MiB ones show what a large call costs (a
// fresh result, its pages faulted in), with no goal of their own.
const goals = { title: 4, upper: 4, lower: 4 };
const large = (text) => text.endsWith('_64MiB');
const texts = [...new Set(benchmarks.map((b) => b.name.split('/')[2]))];
const fixed = (value, digits) => (value === undefined ? '-' : value.toFixed(digits));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// For each text and operation with a goal, the median of the paired rounds' ratios.
const pairedRatio = new Map();
if (pairedRounds > 0) {
  for (const text of texts.filter((each) => !large(each))) {
    for (const operation of Object.keys(goals)) {
      if (!throughput.has(`ours/${operation}/${text}`)) continue;
      const ratios = [];
      for (let round = 0; round < pairedRounds; ++round) {
        const pair = runBenchmarks([`--benchmark_filter=^(ours|icu)/${operation}/${text}$`,
          '--benchmark_min_time=0.05']);
        const speed = (side) => pair.find((b) => b.name.startsWith(`${side}/`)).bytes_per_second;
        ratios.push(speed('ours') / speed('icu'));
      }
      pairedRatio.set(`${operation}/${text}`, median(ratios));
    }
  }
}

// Each operation beside ICU's, and beside a memcpy of the same text: the limit it could reach.
// "into" is the same conversion into a string the caller keeps, as ICU writes into its caller's
// buffer.
const rows = [['text', 'operation', 'ours MB/s', 'ICU MB/s', 'ratio', 'paired', 'goal', 'into ratio',
  'ours GB/s', 'memcpy GB/s']];
let missed = 0;
for (const text of texts) {
  const copy = throughput.get(`memcpy/copy/${text}`);
  for (const operation of ['title', 'upper', 'lower', 'quote']) {
    const ours = throughput.get(`ours/${operation}/${text}`);
    if (ours === undefined) continue;
    const icu = throughput.get(`icu/${operation}/${text}`);
    const ratio = icu ? ours / icu : undefined;
    const paired = pairedRatio.get(`${operation}/${text}`);
    const judged = paired ?? ratio;
    const goal = large(text) ? undefined : goals[operation];
    const met = goal === undefined || judged === undefined ? '' : judged >= goal ? `>= ${goal} met` : `>= ${goal} MISSED`;
    if (met.endsWith('MISSED')) ++missed;
    const into = throughput.get(`into/${operation}/${text}`);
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

const widths = rows[0].map((_, column) => Math.max(...rows.map((row) => row[column].length)));
for (const row of rows) console.log(row.map((cell, column) => cell.padEnd(widths[column])).join('  ').trimEnd());
console.log(missed === 0 ? '\nevery ratio goal met' : `\n${missed} ratio goal(s) missed`);
