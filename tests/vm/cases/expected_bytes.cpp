/*
 * Builds the bytes a run's output is compared with. Each text is converted on its own and the
 * results are joined. A failed conversion gives a note in parentheses, so it surfaces as a
 * mismatch.
 */
#include "expected_bytes.h"

#include <iconv.h>

#include "target.h"

namespace vmcases {
namespace {

std::string ToCodePage932(const std::string& utf8) {
  const iconv_t convert = iconv_open("CP932", "UTF-8");
  if (convert == reinterpret_cast<iconv_t>(-1)) return "(no conversion to CP932)";
  std::string in = utf8;
  // CP932 takes at most two bytes a character, so iconv cannot run out of room; "個\n" fills 3 of
  // 12 bytes and the resize drops the 9 left.
  std::string out(in.size() * 2 + 4, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t fromLeft = in.size();
  std::size_t toLeft = out.size();
  const bool done = iconv(convert, &from, &fromLeft, &to, &toLeft) != static_cast<std::size_t>(-1);
  iconv_close(convert);
  if (!done) return "(" + utf8 + " has no CP932 form)";
  out.resize(out.size() - toLeft);
  return out;
}

}  // namespace

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string Expected(const Target& target, const std::vector<std::string>& texts,
                     const std::string& locale) {
  std::string bytes;
  for (const std::string& text : texts) {
    if (!target.Windows()) {
      bytes += text;
    } else if (locale.rfind("ja_JP", 0) == 0) {
      bytes += WithCrLf(ToCodePage932(text));
    } else {
      // The cut takes the text's line break too: "ab個\n" gives "ab", and the next text follows
      // directly.
      std::size_t end = 0;
      while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) ++end;
      bytes += WithCrLf(text.substr(0, end));
    }
  }
  return bytes;
}

}  // namespace vmcases
