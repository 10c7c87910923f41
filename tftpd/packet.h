// TFTP wire format (RFC 1350 with the option extension of RFC 2347): reading requests and
// acknowledgements, building error, option-acknowledgement and data headers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tftpd {

enum class Opcode : std::uint16_t { Rrq = 1, Wrq = 2, Data = 3, Ack = 4, Error = 5, Oack = 6 };

enum class ErrorCode : std::uint16_t {
  NotDefined = 0,
  FileNotFound = 1,
  AccessViolation = 2,
  DiskFull = 3,
  IllegalOperation = 4,
  UnknownTransferId = 5,
  FileExists = 6,
  NoSuchUser = 7,
  OptionRefused = 8,
};

using OptionList = std::vector<std::pair<std::string, std::string>>;

// A read or write request. The mode and the option names are lower-cased (they are
// case-insensitive on the wire); the file name and the option values are kept as sent.
struct Request {
  Opcode opcode = Opcode::Rrq;
  std::string fileName;
  std::string mode;
  OptionList options;
};

constexpr std::size_t kHeaderSize = 4;  // opcode and block number (or error code)

// The opcode of a packet, or 0 when it is too short to carry one.
std::uint16_t opcodeOf(std::span<const char> packet);

// A read or write request; nullopt when the packet is not a well-formed one.
std::optional<Request> parseRequest(std::span<const char> packet);

// The block number of an acknowledgement; nullopt for any other packet.
std::optional<std::uint16_t> parseAck(std::span<const char> packet);

// The code and text of an error packet; nullopt for any other packet.
std::optional<std::pair<std::uint16_t, std::string>> parseError(std::span<const char> packet);

std::string makeError(ErrorCode code, std::string_view text);
std::string makeOack(const OptionList& options);

// Writes the four header bytes of a data packet.
void putDataHeader(char* out, std::uint16_t block);

}  // namespace tftpd
