// The baseline for bench/jtresdata.sh: a C++ CGI program that prints a fixed reply.
#include <cstdio>

int main() {
  std::fputs("Status: 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok", stdout);
  return 0;
}
