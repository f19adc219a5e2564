// Writes the benchmark documents into a folder: code page 932 text of kanji, kana, half-width
// katakana and ASCII, lines of 20 to 120 characters ending in CR LF, and the same texts in UTF-8 and
// UTF-16. The same bytes on every run.
//
//   make_documents <folder>

#include "bench/documents.h"
#include "core/document_file.h"

#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// splitmix64: small, fast and the same everywhere, unlike the standard distributions.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // Uniform in [low, high].
    unsigned between(unsigned low, unsigned high) {
        return low + static_cast<unsigned>(next() % (high - low + 1));
    }

  private:
    std::uint64_t state_;
};

void appendPair(std::string& out, unsigned pair) {
    out += static_cast<char>(pair >> 8);
    out += static_cast<char>(pair & 0xFF);
}

// One character of running Japanese text, in the proportions of an ordinary memo.
void appendCharacter(std::string& out, Random& random) {
    const unsigned kind = random.between(0, 99);
    if (kind < 35) {
        // Kanji of the first level: every pair with these leads is assigned.
        const unsigned lead = random.between(0x89, 0x97);
        unsigned trail = random.between(0x40, 0xFB);
        if (trail >= 0x7F) ++trail;
        appendPair(out, lead << 8 | trail);
    } else if (kind < 65) {
        appendPair(out, random.between(0x829F, 0x82F1)); // hiragana
    } else if (kind < 75) {
        unsigned katakana = random.between(0x8340, 0x8395);
        if (katakana >= 0x837F) ++katakana;
        appendPair(out, katakana);
    } else if (kind < 82) {
        out += static_cast<char>(random.between(0xA1, 0xDF)); // half-width katakana
    } else if (kind < 85) {
        static constexpr unsigned punctuation[] = {0x8141, 0x8142, 0x8175, 0x8176}; // 、。「」
        appendPair(out, punctuation[random.between(0, 3)]);
    } else {
        out += static_cast<char>(random.between(0x20, 0x7E)); // ASCII
    }
}

std::string encode(std::u16string_view text) {
    iconv_t converter = iconv_open("CP932", "UTF-16LE");
    if (converter == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out(text.size() * 2, '\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
    std::size_t inLeft = text.size() * 2;
    char* to = out.data();
    std::size_t outLeft = out.size();
    const bool ok = iconv(converter, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (!ok) return {};
    out.resize(out.size() - outLeft);
    return out;
}

std::string document(std::size_t limit, Random& random, const std::string& lastWord) {
    std::string text;
    text.reserve(limit);
    std::string line;
    // Room for the closing line: 15 characters of at most two bytes, the word and its CR LF.
    const std::size_t closing = 30 + lastWord.size() + 2;
    for (;;) {
        line.clear();
        const unsigned characters = random.between(20, 120);
        for (unsigned i = 0; i < characters; ++i)
            appendCharacter(line, random);
        line += "\r\n";
        if (text.size() + line.size() + closing > limit) break;
        text += line;
    }
    for (int i = 0; i < 15; ++i)
        appendCharacter(text, random);
    text += lastWord;
    text += "\r\n";
    return text;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: make_documents <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::string lastWord = encode(bench::wordAtEnd);
    if (lastWord.empty()) {
        std::cerr << "make_documents: this system's iconv has no CP932\n";
        return 1;
    }
    auto write = [](const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::cerr << "make_documents: cannot write " << path << '\n';
            return false;
        }
        std::cout << path.string() << ' ' << bytes.size() << " bytes\n";
        return true;
    };
    for (const int megabytes : bench::documentSizesMb) {
        Random random(0x6E7570656B61u + static_cast<std::uint64_t>(megabytes));
        const std::string shiftJis = document(static_cast<std::size_t>(megabytes) << 20, random, lastWord);
        // Every line ends in CR LF: the text is the file's, with no line end added.
        const std::u16string text = documentFileText(shiftJis, FileEncoding::codePage932);
        for (const FileEncoding encoding : bench::documentEncodings) {
            std::string bytes(byteOrderMark(encoding));
            if (encoding == FileEncoding::codePage932)
                bytes = shiftJis;
            else
                appendInEncoding(bytes, text, encoding);
            if (!write(folder / bench::documentFileName(megabytes, encoding), bytes)) return 1;
        }
    }
    Random random(0x6E7570656B61u + static_cast<std::uint64_t>(bench::largestDocumentMb));
    const std::string largest =
        document(static_cast<std::size_t>(bench::largestDocumentMb) << 20, random, lastWord);
    return write(folder / bench::documentFileName(bench::largestDocumentMb), largest) ? 0 : 1;
}
