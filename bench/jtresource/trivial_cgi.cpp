// The cheapest CGI program: an empty 200 reply. The floor a CGI process costs here.
#include <cstdio>

int main() {
  std::fputs("Status: 200 OK\r\nContent-Length: 0\r\n\r\n", stdout);
  return 0;
}
