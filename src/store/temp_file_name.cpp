#include "store/temp_file_name.h"

#include <atomic>
#include <random>

#include "platform/codec.h"

namespace orvandex {

namespace {

constexpr std::u16string_view kStart = kTempFileNameStart;
constexpr std::u16string_view kEnd = kTempFileNameEnd;
// The process, the counter and the random part, each decimal digits, with a "-" between them.
constexpr int kNumbers = 3;

// One or more decimal digits from `pos`; moves `pos` past them.
bool SkipDigits(std::u16string_view text, size_t& pos) {
  const size_t start = pos;
  while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') ++pos;
  return pos > start;
}

}  // namespace

std::u16string NewTempFileName(uint64_t process_id) {
  static std::atomic<uint64_t> counter{0};
  static const uint64_t seed = [] {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
  }();
  const uint64_t n = counter.fetch_add(1);
  // splitmix64 of seed and counter, so names differ even in the same process and counter.
  uint64_t z = seed + (n + 1) * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return std::u16string(kStart) +
         Utf16(std::to_string(process_id) + "-" + std::to_string(n) + "-" +
               std::to_string(z & 0xFFFFFFFFull)) +
         std::u16string(kEnd);
}

std::u16string BackupPathOf(std::u16string_view temp_path) {
  std::u16string backup(temp_path.substr(0, temp_path.size() - kEnd.size()));
  backup += u'0';
  backup += kEnd;
  return backup;
}

bool IsTempFileName(std::u16string_view name) {
  if (name.size() < kStart.size() + kEnd.size() || !name.starts_with(kStart) ||
      !name.ends_with(kEnd)) {
    return false;
  }
  const std::u16string_view numbers =
      name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
  size_t pos = 0;
  for (int k = 0; k < kNumbers; ++k) {
    if (k > 0 && (pos >= numbers.size() || numbers[pos++] != u'-')) return false;
    if (!SkipDigits(numbers, pos)) return false;
  }
  return pos == numbers.size();
}

}  // namespace orvandex
