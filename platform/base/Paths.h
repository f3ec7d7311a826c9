#pragma once
// Where the running program lies.

#include <string>

// The folder part of a file name: everything up to and including its last '/', or empty.
// On this platform '/' is the only path delimiter; a colon is an ordinary character.
std::string ExtractFilePath(const std::string& fileName);

// The full file name of the running executable as the system reports it.
std::string ExecutableFileName();

// The executable's folder, ending with '/'. The working directory plays no part.
std::string ExecutableFolder();
