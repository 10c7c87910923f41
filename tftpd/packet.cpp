// TFTP wire format: every field is a 16-bit big-endian number or a zero-terminated text.
#include "tftpd/packet.h"

#include <algorithm>
#include <cctype>

namespace tftpd {
namespace {

// Reads a big-endian 16-bit field; each byte goes through unsigned char so that a byte of 0x80 or
// more is not sign-extended. For example, bytes 0x01 0x02 give 258.
std::uint16_t readU16(const char* in) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(in[0]) << 8) | static_cast<unsigned char>(in[1]));
}

// Writes the high byte first, the order that readU16 reads back.
void putU16(char* out, std::uint16_t value) {
  out[0] = static_cast<char>(value >> 8);
  out[1] = static_cast<char>(value & 0xFF);
}

void appendU16(std::string& out, std::uint16_t value) {
  char bytes[2];
  putU16(bytes, value);
  out.append(bytes, 2);
}

// The text is taken by value and returned changed. Each byte goes through unsigned char because
// std::tolower is undefined for negative values other than EOF.
std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Splits the zero-terminated texts that follow the opcode; false when the last one is unterminated.
bool splitTexts(std::span<const char> body, std::vector<std::string>& texts) {
  // An empty body gives no texts and returns true, so the caller's count check does the rejecting.
  std::size_t start = 0;
  while (start < body.size()) {
    auto end = std::find(body.begin() + static_cast<std::ptrdiff_t>(start), body.end(), '\0');
    // If no zero byte is left, the last text is unterminated.
    if (end == body.end()) return false;
    std::size_t stop = static_cast<std::size_t>(end - body.begin());
    texts.emplace_back(body.data() + start, stop - start);
    // Two zero bytes in a row give an empty text. For example, "a\0octet\0" gives {"a", "octet"}.
    start = stop + 1;
  }
  return true;
}

}  // namespace

std::uint16_t opcodeOf(std::span<const char> packet) {
  if (packet.size() < 2) return 0;
  return readU16(packet.data());
}

std::optional<Request> parseRequest(std::span<const char> packet) {
  std::uint16_t opcode = opcodeOf(packet);
  if (opcode != static_cast<std::uint16_t>(Opcode::Rrq) && opcode != static_cast<std::uint16_t>(Opcode::Wrq)) {
    return std::nullopt;
  }
  std::vector<std::string> texts;
  if (!splitTexts(packet.subspan(2), texts)) return std::nullopt;
  // File name and mode, then name/value pairs; some clients pad with a stray zero byte.
  if (texts.size() < 2 || texts[1].empty()) return std::nullopt;
  // An odd count is accepted only when the last text is empty. For example, name, mode and "" make
  // 3 texts; the option loop then starts at 2 and stops at once, so the padding is dropped.
  if (texts.size() % 2 == 1 && !texts.back().empty()) return std::nullopt;
  Request request;
  request.opcode = static_cast<Opcode>(opcode);
  request.fileName = texts[0];
  request.mode = lowerCase(texts[1]);
  // The loop condition `i + 1 < texts.size()` stops before an unpaired trailing text.
  for (std::size_t i = 2; i + 1 < texts.size(); i += 2) {
    request.options.emplace_back(lowerCase(texts[i]), texts[i + 1]);
  }
  return request;
}

std::optional<std::uint16_t> parseAck(std::span<const char> packet) {
  // Four bytes are needed, the opcode and the block number; anything shorter is not an ACK.
  if (packet.size() < kHeaderSize || opcodeOf(packet) != static_cast<std::uint16_t>(Opcode::Ack)) return std::nullopt;
  return readU16(packet.data() + 2);
}

std::optional<std::pair<std::uint16_t, std::string>> parseError(std::span<const char> packet) {
  if (packet.size() < kHeaderSize || opcodeOf(packet) != static_cast<std::uint16_t>(Opcode::Error)) {
    return std::nullopt;
  }
  std::string text(packet.data() + kHeaderSize, packet.size() - kHeaderSize);
  // The text is cut at its first zero byte. When there is none, find returns npos, so min keeps
  // the whole text.
  text.resize(std::min(text.size(), text.find('\0')));
  return std::make_pair(readU16(packet.data() + 2), std::move(text));
}

std::string makeError(ErrorCode code, std::string_view text) {
  std::string packet;
  appendU16(packet, static_cast<std::uint16_t>(Opcode::Error));
  appendU16(packet, static_cast<std::uint16_t>(code));
  packet.append(text);
  packet.push_back('\0');
  return packet;
}

// With an empty list, the packet is only the two opcode bytes.
std::string makeOack(const OptionList& options) {
  std::string packet;
  appendU16(packet, static_cast<std::uint16_t>(Opcode::Oack));
  for (const auto& [name, value] : options) {
    packet.append(name);
    packet.push_back('\0');
    packet.append(value);
    packet.push_back('\0');
  }
  return packet;
}

// `out` must have room for at least kHeaderSize (4) bytes.
void putDataHeader(char* out, std::uint16_t block) {
  putU16(out, static_cast<std::uint16_t>(Opcode::Data));
  putU16(out + 2, block);
}

}  // namespace tftpd
