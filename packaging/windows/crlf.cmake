# cmake -DFROM=<text file> -DTO=<copy> -P crlf.cmake: copies a text file with CR LF line ends.
file(READ "${FROM}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${TO}" "${text}")
