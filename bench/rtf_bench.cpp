// Rich-text reading throughput beside plain byte scans of the same document, and binary value
// copies beside std::vector copies.

#include <zfield/values/blob.h>
#include <zfield/values/rtf.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// About 1 MB of what word processors write: tables, font and style tables, a header and a
// footer, fields, formatting words, escapes and footnotes.
const std::string& Document() {
  static const std::string document = [] {
    std::string d =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036"
        "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset0 Times New Roman;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "{\\stylesheet{\\s0\\snext0 Normal;}{\\s1\\sbasedon0\\snext0 heading 1;}}"
        "{\\info{\\author Dupont}{\\title Rapport annuel}}"
        "{\\header \\pard\\qc\\f0\\fs16 Soci\\'e9t\\'e9 G\\'e9n\\'e9rale\\par}"
        "{\\footer \\pard\\qr Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}\n";
    int section = 0;
    while (d.size() < (1u << 20)) {
      ++section;
      d += "\\pard\\s1\\b\\fs28 Chapitre " + std::to_string(section) + "\\b0\\fs20\\par\n";
      d += "\\pard\\plain\\f0\\fs20 Le {\\b r\\'e9sultat} de l'ann\\'e9e est {\\i en hausse}\\tab de 12,5 %"
           "{\\footnote \\pard\\plain\\fs16 Chiffres provisoires, voir l'annexe " +
           std::to_string(section) + ".}, selon le \\ldblquote rapport\\rdblquote .\\par\n";
      d += "Les cellules suivantes r\\'e9sument les comptes\\emdash hors taxes.\\line Montants en \\'80.\\par\n";
      for (int row = 0; row < 4; ++row) {
        d += "\\trowd\\trgaph70\\trleft0\\cellx2160\\cellx4320\\cellx6480\n\\pard\\intbl ";
        d += "Poste " + std::to_string(row) + " du chapitre\\cell ";
        d += std::to_string(1000 + row * 37) + ",00 \\'80\\cell ";
        d += "Commentaire assez long pour que la cellule soit coup\\'e9e sur plusieurs lignes\\cell\\row\n";
      }
      d += "\\pard {\\field{\\*\\fldinst HYPERLINK \"http://exemple\"}{\\fldrslt lien}}\\par\n";
    }
    d += "}";
    return d;
  }();
  return document;
}

void BM_RtfToText(benchmark::State& state) {
  const Chaine source(Document().data(), static_cast<int>(Document().size()));
  for (auto _ : state) {
    Chaine text = source;
    RtfToText(text);
    benchmark::DoNotOptimize(text.Data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Document().size()));
}
BENCHMARK(BM_RtfToText)->Unit(benchmark::kMillisecond);

// Baseline: what a hand-written stripper would do in one pass, dropping braces and control
// words and keeping every other byte (no destinations, tables or notes).
void BM_NaiveStripBaseline(benchmark::State& state) {
  const std::string& source = Document();
  for (auto _ : state) {
    std::string out;
    out.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
      const char c = source[i];
      if (c == '{' || c == '}' || c == '\r' || c == '\n') continue;
      if (c == '\\') {
        while (i + 1 < source.size() && ((source[i + 1] >= 'a' && source[i + 1] <= 'z') ||
                                         (source[i + 1] >= '0' && source[i + 1] <= '9')))
          ++i;
        if (i + 1 < source.size() && source[i + 1] == ' ') ++i;
        continue;
      }
      out += c;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_NaiveStripBaseline)->Unit(benchmark::kMillisecond);

// Baseline: copying the document's bytes.
void BM_MemcpyBaseline(benchmark::State& state) {
  const std::string& source = Document();
  std::vector<char> out(source.size());
  for (auto _ : state) {
    std::memcpy(out.data(), source.data(), source.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond);

void BM_TextToRtf(benchmark::State& state) {
  std::string plain;
  while (plain.size() < (1u << 20)) plain += "Ligne de texte accentu\xE9" "e {avec} des tabulations\tet \\ barres.\r\n";
  const Chaine source(plain.data(), static_cast<int>(plain.size()));
  for (auto _ : state) {
    Chaine text = source;
    TextToRtf(text);
    benchmark::DoNotOptimize(text.Data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_TextToRtf)->Unit(benchmark::kMillisecond);

// ---- Binary values: copy, and copy then write one byte ----
// Sizes avoid exact multiples of 4096, at which memmove between equally aligned buffers stalls
// on some processors and would flatter the comparison.

void BM_BlobCopy(benchmark::State& state) {
  const std::vector<unsigned char> bytes(static_cast<size_t>(state.range(0)), 0x5A);
  sBlob value;
  value.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
  for (auto _ : state) {
    sBlob copy = value;
    benchmark::DoNotOptimize(copy.Data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BlobCopy)->Arg(64)->Arg(1000)->Arg(4000)->Arg(60000)->Arg(1000000);

void BM_VectorCopyBaseline(benchmark::State& state) {
  const std::vector<uint8_t> value(static_cast<size_t>(state.range(0)), 0x5A);
  for (auto _ : state) {
    std::vector<uint8_t> copy = value;
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_VectorCopyBaseline)->Arg(64)->Arg(1000)->Arg(4000)->Arg(60000)->Arg(1000000);

void BM_BlobCopyThenWrite(benchmark::State& state) {
  const std::vector<unsigned char> bytes(static_cast<size_t>(state.range(0)), 0x5A);
  sBlob value;
  value.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
  for (auto _ : state) {
    sBlob copy = value;
    static_cast<unsigned char*>(copy.WritableData())[0] = 1;
    benchmark::DoNotOptimize(copy.Data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BlobCopyThenWrite)->Arg(64)->Arg(1000)->Arg(4000)->Arg(60000)->Arg(1000000);

void BM_VectorCopyThenWriteBaseline(benchmark::State& state) {
  const std::vector<uint8_t> value(static_cast<size_t>(state.range(0)), 0x5A);
  for (auto _ : state) {
    std::vector<uint8_t> copy = value;
    copy[0] = 1;
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_VectorCopyThenWriteBaseline)->Arg(64)->Arg(1000)->Arg(4000)->Arg(60000)->Arg(1000000);

}  // namespace
