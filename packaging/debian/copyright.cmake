# cmake -DLICENSE=<LICENSE> -DCONTACT=<maintainer> -DTO=<copyright> -P copyright.cmake: the
# Debian package's copyright file in the machine-readable format, made from the project's
# LICENSE (the MIT licence, which Debian names Expat), so that the two never differ.
file(READ "${LICENSE}" licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]*)\n\n(.*)$")
    message(FATAL_ERROR "${LICENSE}: no \"Copyright (c) ...\" line")
endif()
set(holders "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" text)
# Each line of the text indented by one blank, an empty line written as " .".
string(REGEX REPLACE "\n\n" "\n.\n" body "${text}")
string(REGEX REPLACE "\n" "\n " body " ${body}\n")
string(REGEX REPLACE " $" "" body "${body}")
file(WRITE "${TO}"
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: Orvane\n"
    "Upstream-Contact: ${CONTACT}\n"
    "\n"
    "Files: *\n"
    "Copyright: ${holders}\n"
    "License: Expat\n"
    "${body}")
