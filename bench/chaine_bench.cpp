// Chaine against std::string (strcasecmp and snprintf where the standard library has nothing).
// Each row times Chaine; its counters give the time of the same work with the baseline and the
// ratio baseline / Chaine (above 1: Chaine is faster).

#include <zfield/foundation/chaine.h>

#include <benchmark/benchmark.h>
#include <strings.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

template <class Ours, class Baseline>
void TimeAgainst(benchmark::State& state, Ours ours, Baseline baseline) {
  const auto start = Clock::now();
  for (auto _ : state) ours();
  const double oursNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  const auto baselineStart = Clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) baseline();
  const double baselineNs =
      std::chrono::duration<double, std::nano>(Clock::now() - baselineStart).count();
  state.counters["std_ns"] = baselineNs / static_cast<double>(state.iterations());
  state.counters["std/chaine"] = baselineNs / oursNs;
}

std::string Letters(int64_t length, char last = 'z') {
  std::string text(static_cast<size_t>(length), last);
  for (int64_t i = 0; i + 1 < length; ++i) text[static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
  return text;
}

void Copy(benchmark::State& state) {
  const std::string source = Letters(state.range(0));
  const Chaine text(source.c_str());
  TimeAgainst(
      state,
      [&] {
        Chaine copy(text);
        benchmark::DoNotOptimize(copy);
      },
      [&] {
        std::string copy(source);
        benchmark::DoNotOptimize(copy);
      });
}
BENCHMARK(Copy)->Arg(10)->Arg(100)->Arg(1000);

void Assign(benchmark::State& state) {
  const std::string first = Letters(state.range(0), 'y');
  const std::string second = Letters(state.range(0), 'z');
  const Chaine a(first.c_str());
  const Chaine b(second.c_str());
  Chaine target;
  std::string baseline;
  TimeAgainst(
      state,
      [&] {
        target = a;
        benchmark::DoNotOptimize(target);
        target = b;
        benchmark::DoNotOptimize(target);
      },
      [&] {
        baseline = first;
        benchmark::DoNotOptimize(baseline);
        baseline = second;
        benchmark::DoNotOptimize(baseline);
      });
}
BENCHMARK(Assign)->Arg(10)->Arg(100)->Arg(1000);

void AppendOneCharacter1000Times(benchmark::State& state) {
  TimeAgainst(
      state,
      [] {
        Chaine text;
        for (int i = 0; i < 1000; ++i) text += 'x';
        benchmark::DoNotOptimize(text);
      },
      [] {
        std::string text;
        for (int i = 0; i < 1000; ++i) text += 'x';
        benchmark::DoNotOptimize(text);
      });
}
BENCHMARK(AppendOneCharacter1000Times);

// The cost of a call into the library at all, which every row below pays once and
// std::string, inlined into its caller, does not.
void Length(benchmark::State& state) {
  const std::string source = Letters(10);
  const Chaine text(source.c_str());
  TimeAgainst(
      state, [&] { benchmark::DoNotOptimize(text.Length()); },
      [&] { benchmark::DoNotOptimize(source.size()); });
}
BENCHMARK(Length);

void Compare(benchmark::State& state) {
  const std::string first = Letters(state.range(0), 'y');
  const std::string second = Letters(state.range(0), 'z');
  const Chaine a(first.c_str());
  const Chaine b(second.c_str());
  TimeAgainst(
      state, [&] { benchmark::DoNotOptimize(a.Compare(b)); },
      [&] { benchmark::DoNotOptimize(first.compare(second)); });
}
BENCHMARK(Compare)->Arg(10)->Arg(100)->Arg(1000);

void CompareNoCase(benchmark::State& state) {
  std::string first = Letters(state.range(0), 'y');
  const std::string second = Letters(state.range(0), 'Y');
  for (char& c : first) c = static_cast<char>(c - 'a' + 'A');
  const Chaine a(first.c_str());
  const Chaine b(second.c_str());
  TimeAgainst(
      state, [&] { benchmark::DoNotOptimize(a.CompareNoCase(b)); },
      [&] { benchmark::DoNotOptimize(strcasecmp(first.c_str(), second.c_str())); });
}
BENCHMARK(CompareNoCase)->Arg(10)->Arg(100)->Arg(1000);

void FindText(benchmark::State& state) {
  std::string haystack = Letters(state.range(0));
  haystack.append("needle");
  const Chaine text(haystack.c_str());
  const Chaine needle("needle");
  const std::string stdNeedle = "needle";
  TimeAgainst(
      state, [&] { benchmark::DoNotOptimize(text.Find(needle)); },
      [&] { benchmark::DoNotOptimize(haystack.find(stdNeedle)); });
}
BENCHMARK(FindText)->Arg(10)->Arg(100)->Arg(1000);

void FindCharacter(benchmark::State& state) {
  const std::string haystack = Letters(state.range(0), '#');
  const Chaine text(haystack.c_str());
  TimeAgainst(
      state, [&] { benchmark::DoNotOptimize(text.Find('#')); },
      [&] { benchmark::DoNotOptimize(haystack.find('#')); });
}
BENCHMARK(FindCharacter)->Arg(10)->Arg(100)->Arg(1000);

// Format beside snprintf into a stack buffer (the baseline makes no text object; Format also
// allocates its result). The values change from one call to the next.
void FormatDate(benchmark::State& state) {
  int i = 0;
  Chaine text;
  char buffer[64];
  // Through a variable: the compiler would warn that C ignores the 0 flag beside a precision.
  const char* format = "%02d%c%02d%c%04.4d";
  TimeAgainst(
      state,
      [&] {
        ++i;
        text.Format(format, 1 + i % 28, '/', 1 + i % 12, '/', 1900 + i % 200);
        benchmark::DoNotOptimize(text.Data());
      },
      [&] {
        ++i;
        std::snprintf(buffer, sizeof buffer, format, 1 + i % 28, '/', 1 + i % 12, '/', 1900 + i % 200);
        benchmark::DoNotOptimize(buffer);
      });
}
BENCHMARK(FormatDate);

void FormatNameAndIndex(benchmark::State& state) {
  int i = 0;
  Chaine text;
  char buffer[64];
  TimeAgainst(
      state,
      [&] {
        text.Format("%s[%d]", "ADRESSE", ++i);
        benchmark::DoNotOptimize(text.Data());
      },
      [&] {
        std::snprintf(buffer, sizeof buffer, "%s[%d]", "ADRESSE", ++i);
        benchmark::DoNotOptimize(buffer);
      });
}
BENCHMARK(FormatNameAndIndex);

void FormatFlagsAndSizes(benchmark::State& state) {
  int64_t i = 0;
  Chaine text;
  char buffer[128];
  TimeAgainst(
      state,
      [&] {
        ++i;
        text.Format("%+06d %-8x|%#010I64X %5.3u", static_cast<int>(i * 7919), static_cast<unsigned>(i),
                    i * 1000003, static_cast<unsigned>(i % 1000));
        benchmark::DoNotOptimize(text.Data());
      },
      [&] {
        ++i;
        std::snprintf(buffer, sizeof buffer, "%+06d %-8x|%#010llX %5.3u", static_cast<int>(i * 7919),
                      static_cast<unsigned>(i), static_cast<long long>(i * 1000003),
                      static_cast<unsigned>(i % 1000));
        benchmark::DoNotOptimize(buffer);
      });
}
BENCHMARK(FormatFlagsAndSizes);

// Longer than one run's buffer: measured, then written into its block.
void FormatLongText(benchmark::State& state) {
  const std::string longText = Letters(1000);
  Chaine text;
  std::string buffer(1100, ' ');
  TimeAgainst(
      state,
      [&] {
        text.Format("<%s>", longText.c_str());
        benchmark::DoNotOptimize(text.Data());
      },
      [&] {
        std::snprintf(buffer.data(), buffer.size(), "<%s>", longText.c_str());
        benchmark::DoNotOptimize(buffer.data());
      });
}
BENCHMARK(FormatLongText);

void FormatFloating(benchmark::State& state) {
  double x = 1.0;
  Chaine text;
  char buffer[64];
  TimeAgainst(
      state,
      [&] {
        x += 0.37;
        text.Format("%.2f", x);
        benchmark::DoNotOptimize(text.Data());
      },
      [&] {
        x += 0.37;
        std::snprintf(buffer, sizeof buffer, "%.2f", x);
        benchmark::DoNotOptimize(buffer);
      });
}
BENCHMARK(FormatFloating);

// The scientific and general styles, over values of every magnitude.
void FormatScientificAndGeneral(benchmark::State& state) {
  double x = 1.0;
  Chaine text;
  char buffer[64];
  TimeAgainst(
      state,
      [&] {
        x = x * 1.37 > 1e30 ? 1e-30 : x * 1.37;
        text.Format("%.3e %g", x, x);
        benchmark::DoNotOptimize(text.Data());
      },
      [&] {
        x = x * 1.37 > 1e30 ? 1e-30 : x * 1.37;
        std::snprintf(buffer, sizeof buffer, "%.3e %g", x, x);
        benchmark::DoNotOptimize(buffer);
      });
}
BENCHMARK(FormatScientificAndGeneral);

}  // namespace
