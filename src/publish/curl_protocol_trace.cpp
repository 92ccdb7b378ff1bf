#include "publish/curl_protocol_trace.h"

namespace orvandex {
namespace {

constexpr std::string_view kMask = "****";
constexpr std::string_view kPasswordCommand = "PASS ";

std::string_view PrefixOf(CurlProtocolTrace::Direction direction) {
  switch (direction) {
    case CurlProtocolTrace::Direction::kInformation: return "* ";
    case CurlProtocolTrace::Direction::kReceived: return "< ";
    case CurlProtocolTrace::Direction::kSent: return "> ";
  }
  return "";
}

}  // namespace

std::string CurlProtocolTrace::Masked(std::string_view line) const {
  std::string masked;
  if (line.substr(0, kPasswordCommand.size()) == kPasswordCommand) {
    masked = std::string(kPasswordCommand) + std::string(kMask);
  } else {
    masked = line;
  }
  if (password_.empty()) return masked;
  for (size_t at = masked.find(password_); at != std::string::npos;
       at = masked.find(password_, at + kMask.size())) {
    masked.replace(at, password_.size(), kMask);
  }
  return masked;
}

void CurlProtocolTrace::Take(Direction direction, std::string_view text) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (direction == Direction::kSent) exchanges_.push_back({Masked(line), {}});
    if (direction == Direction::kReceived) {
      last_answer_ = Masked(line);
      if (!exchanges_.empty()) exchanges_.back().answer.push_back(last_answer_);
    }
    if (trace_) trace_(std::string(PrefixOf(direction)) + Masked(line));
  }
}

std::string CurlProtocolTrace::AnswerTo(std::string_view command) const {
  for (auto exchange = exchanges_.rbegin(); exchange != exchanges_.rend(); ++exchange) {
    if (exchange->command.rfind(command, 0) == 0) {
      return exchange->answer.empty() ? std::string() : exchange->answer.back();
    }
  }
  return {};
}

std::vector<std::string> CurlProtocolTrace::AnswerLinesTo(std::string_view command) const {
  for (auto exchange = exchanges_.rbegin(); exchange != exchanges_.rend(); ++exchange) {
    if (exchange->command.rfind(command, 0) == 0) return exchange->answer;
  }
  return {};
}

void CurlProtocolTrace::Clear() {
  exchanges_.clear();
  last_answer_.clear();
}

}  // namespace orvandex
