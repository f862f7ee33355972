#pragma once

// Reading the model loader descriptor: a text file listing the model files to import, one per line.
//
//   # a comment (the line starts with '#')
//   dragon.ply            an entry: the whole line, spaces included, is a path under the models folder
//                         (empty lines are skipped)
//
// Lines are at most 1023 characters; a longer one ends the list (it and everything after it is unused).
// A last line without a line feed is used; a carriage return ending a line (CR-LF files) is removed.

#include <string>
#include <vector>

// Longest line kept, in characters, not counting its line end.
constexpr std::size_t MODEL_LOADER_DESCRIPTOR_MAX_LINE_LENGTH = 1023;

// Returns modelsDirectory + entry for every entry of the descriptor at descriptorPath, in file order.
// When the file cannot be opened, prints "Could not open file:" and the path, and returns an empty list.
std::vector<std::string> readModelLoaderDescriptor(const std::string& descriptorPath,
                                                   const std::string& modelsDirectory);
