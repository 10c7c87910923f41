// The baseline of the CGI benchmarks: a C++ CGI program that prints a fixed reply. With the query
// "bytes=N" its body is N bytes instead of "ok", to tell what a large reply alone costs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main() {
  const char* query = std::getenv("QUERY_STRING");
  if (query == nullptr || std::strncmp(query, "bytes=", 6) != 0) {
    std::fputs("Status: 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok", stdout);
    return 0;
  }
  const std::size_t bytes = std::strtoul(query + 6, nullptr, 10);
  const std::string body(bytes, 'x');
  std::printf("Status: 200 OK\r\nContent-Type: text/plain\r\nContent-Length: %zu\r\n\r\n", bytes);
  std::fwrite(body.data(), 1, body.size(), stdout);
  return 0;
}
