// SPDX-License-Identifier: MIT
// Loading and saving files of 100,000 elements: UTF-8 with ASCII text, UTF-8 with Chinese text,
// and the Chinese document in Big5. UTF-8 is only checked on load and written as it stands, so
// its cost is the parser's; Big5 adds an iconv conversion each way.

#include <treskel/XmlDom.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct Sample {
    const char* label;
    const char* encoding;
    bool chinese;
};

const Sample kSamples[] = {
    {"UTF-8, ASCII text", "UTF-8", false},
    {"UTF-8, Chinese text", "UTF-8", true},
    {"Big5, Chinese text", "Big5", true},
};

// A directory of its own, holding the sample file in the given encoding.
class SampleFile {
public:
    explicit SampleFile(const Sample& sample) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "treskel-bench-XXXXXX").string();
        directory_ = ::mkdtemp(pattern.data());
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<books>\n";
        for (int i = 0; i < 100000; ++i) {
            std::string n = std::to_string(i);
            text += sample.chinese ? "\t<書 號=\"" + n + "\" 名=\"紅樓夢第" + n +
                                         "回\">中文的書，第" + n + "本。</書>\n"
                                   : "\t<book id=\"" + n + "\" title=\"Chapter " + n +
                                         "\">Plain text, book " + n + ".</book>\n";
        }
        text += "</books>\n";
        treskel::XmlDocument document;
        document.LoadFromXML(text);
        document.SetEncoding(sample.encoding);
        document.SaveToFile(File());
    }
    ~SampleFile() { std::filesystem::remove_all(directory_); }

    std::string File() const { return (directory_ / "sample.xml").string(); }
    std::string Copy() const { return (directory_ / "copy.xml").string(); }

private:
    std::filesystem::path directory_;
};

void BM_LoadFile(benchmark::State& state) {
    const Sample& sample = kSamples[state.range(0)];
    SampleFile file(sample);
    for (auto _ : state) {
        treskel::XmlDocument document;
        document.LoadFromFile(file.File());
        benchmark::DoNotOptimize(document.DocumentElement());
    }
    state.SetLabel(sample.label);
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(file.File())));
}

void BM_SaveFile(benchmark::State& state) {
    const Sample& sample = kSamples[state.range(0)];
    SampleFile file(sample);
    treskel::XmlDocument document;
    document.LoadFromFile(file.File());
    for (auto _ : state)
        document.SaveToFile(file.Copy());
    state.SetLabel(sample.label);
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(file.File())));
}

} // namespace

BENCHMARK(BM_LoadFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
