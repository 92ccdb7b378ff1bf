// The protocol lines of one connection, as libcurl's debug callback hands them over: the answers
// to the commands of the last request (from which a failure is told to the user), and the
// --verbose trace, with the password masked wherever it would show.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvandex {

class CurlProtocolTrace {
 public:
  enum class Direction { kInformation, kReceived, kSent };

  // `trace` may be empty: then only the last command and answer are kept.
  CurlProtocolTrace(std::string password, std::function<void(const std::string&)> trace)
      : password_(std::move(password)), trace_(std::move(trace)) {}

  // Takes one piece of protocol text, which may hold several lines.
  void Take(Direction direction, std::string_view text);
  // Forgets the commands and answers, before the next request.
  void Clear();

  // The last answer read (its last line), or "".
  const std::string& last_answer() const { return last_answer_; }
  // The answer to the last command that began with `command` ("RNTO "), or "" when no such
  // command was sent or it got no answer.
  std::string AnswerTo(std::string_view command) const;
  // Every line of that answer, the first and the last included ("213-STAT", …, "213 End.").
  std::vector<std::string> AnswerLinesTo(std::string_view command) const;

  // The line with the password masked: an FTP "PASS …" line, and the password's text anywhere.
  std::string Masked(std::string_view line) const;

 private:
  std::string password_;
  std::function<void(const std::string&)> trace_;
  struct Exchange {
    std::string command;
    std::vector<std::string> answer;  // every line of the answer, the last one telling its code
  };
  std::vector<Exchange> exchanges_;
  std::string last_answer_;
};

}  // namespace orvandex
