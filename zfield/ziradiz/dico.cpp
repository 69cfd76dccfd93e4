#include <zfield/ziradiz/dico.h>

#include <zfield/ziradiz/dico_loader.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

DDico::DDico() : handler_(this) {}

DDico::~DDico() = default;

std::string DDico::UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

DRubric* DDico::FindRubric(const char* name) const {
  if (name == nullptr) return nullptr;
  const auto it = rubricsByUpperName_.find(UpperAscii(name));
  return it == rubricsByUpperName_.end() ? nullptr : it->second;
}

DDicoBase* DDico::FindByAccelerator(uint32_t accelerator) const {
  std::lock_guard<std::mutex> guard(indexLock_);
  const auto it = std::lower_bound(byAccelerator_.begin(), byAccelerator_.end(), accelerator,
                                   [](const auto& entry, uint32_t key) { return entry.first < key; });
  return it != byAccelerator_.end() && it->first == accelerator ? it->second : nullptr;
}

std::unique_ptr<DDico> DDico::LoadText(std::string_view json, std::string& error) {
  return DicoLoader::Load(json, "<text>", error);
}

std::unique_ptr<DDico> DDico::LoadFile(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot open: " + std::strerror(errno);
    return nullptr;
  }
  struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
  } closer{fd};
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    error = path + ": cannot read: " + std::strerror(errno);
    return nullptr;
  }
  if (S_ISDIR(info.st_mode)) {
    error = path + ": cannot read: " + std::strerror(EISDIR);
    return nullptr;
  }
  // Read one byte past the limit, so that a larger file (or a growing pipe) is recognised
  // without reading it whole.
  std::string text;
  char buffer[65536];
  while (text.size() <= kMaxFileSize) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = path + ": cannot read: " + std::strerror(errno);
      return nullptr;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  if (text.size() > kMaxFileSize) {
    error = path + ": larger than the limit of " + std::to_string(kMaxFileSize) + " bytes";
    return nullptr;
  }
  return DicoLoader::Load(text, path, error);
}
