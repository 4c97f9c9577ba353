#include "platform/console.h"

#include <windows.h>

#include <iostream>
#include <streambuf>
#include <string_view>

#include "platform/wide_text.h"

namespace pontexa::platform {
namespace {

// Gathers UTF-8 bytes and hands whole characters to the console as UTF-16.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) { setp(buffer_, buffer_ + sizeof buffer_); }

 protected:
  int_type overflow(int_type c) override {
    if (Flush(false) != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Flush(true); }

 private:
  // Writes what is gathered; a character cut at the end of the buffer waits
  // for its other bytes unless `all`.
  int Flush(bool all) {
    std::string_view bytes(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    std::size_t complete = bytes.size();
    if (!all) {
      std::size_t back = 0;
      while (back < 3 && back < bytes.size() && IsUtf8Continuation(bytes[bytes.size() - 1 - back])) ++back;
      if (back < bytes.size()) {
        const std::size_t lead = bytes.size() - 1 - back;
        if (DecodeUtf8(bytes.substr(lead), Utf8Resync::FirstByte).status == Utf8Status::Incomplete) complete = lead;
      }
    }
    const std::wstring wide = WideFromUtf8(bytes.substr(0, complete));
    DWORD written = 0;
    if (!wide.empty() && !WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr))
      return -1;
    const std::string_view rest = bytes.substr(complete);
    std::copy(rest.begin(), rest.end(), buffer_);
    setp(buffer_, buffer_ + sizeof buffer_);
    pbump(static_cast<int>(rest.size()));
    return 0;
  }

  HANDLE console_;
  char buffer_[4096];
};

void UseConsoleFor(std::ostream& stream, DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return;  // a pipe or a file
  stream.flush();
  // Lives until the process ends: the streams flush into it at exit.
  stream.rdbuf(new ConsoleBuffer(handle));
}

}  // namespace

void UseUtf8Output() {
  // Anything printed past these streams (C stdio) is read as UTF-8 too.
  SetConsoleOutputCP(CP_UTF8);
  UseConsoleFor(std::cout, STD_OUTPUT_HANDLE);
  UseConsoleFor(std::cerr, STD_ERROR_HANDLE);
}

}  // namespace pontexa::platform
