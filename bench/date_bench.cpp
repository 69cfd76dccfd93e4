// Date texts and day numbers, each beside what a program would otherwise use: strptime,
// strftime and the standard library's civil calendar. Each pair runs over the same 1024 dates.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include <zfield/values/date.h>

namespace {

constexpr size_t kDates = 1024;

const std::vector<sDate>& Dates() {
  static const std::vector<sDate> dates = [] {
    std::vector<sDate> all;
    sDate d;
    DateSet(d, 1950, 1, 1);
    for (size_t i = 0; i < kDates; ++i) {
      all.push_back(d);
      DateAdd(d, 37, 0, 0);
    }
    return all;
  }();
  return dates;
}

std::vector<Chaine> TextsOf(int format, char separator) {
  std::vector<Chaine> texts;
  for (const sDate& d : Dates()) texts.push_back(DateToText(d, format, separator));
  return texts;
}

std::vector<std::string> Strings(const std::vector<Chaine>& texts) {
  std::vector<std::string> strings;
  for (const Chaine& t : texts) strings.emplace_back(t.Data(), t.Length());
  return strings;
}

// Reading "15/01/2003"-shaped texts: with recognition, with the format given, with strptime.
void DateFromText_Recognised(benchmark::State& state) {
  const std::vector<Chaine> texts = TextsOf(3, '/');
  size_t i = 0;
  for (auto _ : state) {
    sDate d;
    benchmark::DoNotOptimize(DateFromText(d, texts[i++ % kDates], -1));
    benchmark::DoNotOptimize(d);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DateFromText_Recognised);

void DateFromText_Format3(benchmark::State& state) {
  const std::vector<Chaine> texts = TextsOf(3, '/');
  size_t i = 0;
  for (auto _ : state) {
    sDate d;
    benchmark::DoNotOptimize(DateFromText(d, texts[i++ % kDates], 3));
    benchmark::DoNotOptimize(d);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DateFromText_Format3);

void Strptime_dmY(benchmark::State& state) {
  const std::vector<std::string> texts = Strings(TextsOf(3, '/'));
  size_t i = 0;
  for (auto _ : state) {
    std::tm tm{};
    benchmark::DoNotOptimize(strptime(texts[i++ % kDates].c_str(), "%d/%m/%Y", &tm));
    benchmark::DoNotOptimize(tm);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Strptime_dmY);

// Reading "15 Janvier 2003" (recognised) beside strptime's "%d %B %Y" of "15 January 2003".
void DateFromText_MonthNameRecognised(benchmark::State& state) {
  const std::vector<Chaine> texts = TextsOf(9, ' ');
  size_t i = 0;
  for (auto _ : state) {
    sDate d;
    benchmark::DoNotOptimize(DateFromText(d, texts[i++ % kDates], -1));
    benchmark::DoNotOptimize(d);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DateFromText_MonthNameRecognised);

void Strptime_dBY(benchmark::State& state) {
  std::vector<std::string> texts;
  for (const sDate& d : Dates()) {
    std::tm tm{};
    tm.tm_mday = d.day;
    tm.tm_mon = d.month - 1;
    tm.tm_year = d.year - 1900;
    char buffer[64];
    texts.emplace_back(buffer, std::strftime(buffer, sizeof buffer, "%d %B %Y", &tm));
  }
  size_t i = 0;
  for (auto _ : state) {
    std::tm tm{};
    benchmark::DoNotOptimize(strptime(texts[i++ % kDates].c_str(), "%d %B %Y", &tm));
    benchmark::DoNotOptimize(tm);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Strptime_dBY);

// Writing "15/01/2003".
void DateToText_Format3(benchmark::State& state) {
  const std::vector<sDate>& dates = Dates();
  size_t i = 0;
  for (auto _ : state) {
    Chaine text = DateToText(dates[i++ % kDates], 3, '/');
    benchmark::DoNotOptimize(text.Data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DateToText_Format3);

void Strftime_dmY(benchmark::State& state) {
  std::vector<std::tm> dates;
  for (const sDate& d : Dates()) {
    std::tm tm{};
    tm.tm_mday = d.day;
    tm.tm_mon = d.month - 1;
    tm.tm_year = d.year - 1900;
    dates.push_back(tm);
  }
  size_t i = 0;
  for (auto _ : state) {
    char buffer[16];
    benchmark::DoNotOptimize(std::strftime(buffer, sizeof buffer, "%d/%m/%Y", &dates[i++ % kDates]));
    benchmark::DoNotOptimize(buffer);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Strftime_dmY);

// Date to day number and back.
void DateToDayNumber_Julian(benchmark::State& state) {
  const std::vector<sDate>& dates = Dates();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(DateToDayNumber(dates[i++ % kDates]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DateToDayNumber_Julian);

void Chrono_SysDaysFromCivil(benchmark::State& state) {
  using namespace std::chrono;
  std::vector<year_month_day> dates;
  for (const sDate& d : Dates()) dates.emplace_back(year{d.year}, month{d.month}, day{d.day});
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sys_days{dates[i++ % kDates]}.time_since_epoch().count());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Chrono_SysDaysFromCivil);

void DateFromDayNumber_Julian(benchmark::State& state) {
  std::vector<int32_t> numbers;
  for (const sDate& d : Dates()) numbers.push_back(DateToDayNumber(d));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(DateFromDayNumber(numbers[i++ % kDates]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DateFromDayNumber_Julian);

void Chrono_CivilFromSysDays(benchmark::State& state) {
  using namespace std::chrono;
  std::vector<sys_days> numbers;
  for (const sDate& d : Dates()) {
    numbers.push_back(sys_days{year_month_day{year{d.year}, month{d.month}, day{d.day}}});
  }
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(year_month_day{numbers[i++ % kDates]});
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Chrono_CivilFromSysDays);

}  // namespace
