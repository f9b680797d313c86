/*
 * Hands out drive letters in order of preference and keeps two tables for it: given_, the letters
 * used in this process, and earlier_, those remembered from before. Remember fills earlier_ and
 * should come before Assign, which consults both and moves letters from one to the other. Entries
 * in given_ are never cleared, so a mount point that vanishes and returns gets its old letter.
 * Remembered merges the tables for FormatDriveLetters to write out.
 */
#include "kernel/drive_letters.h"

#include <algorithm>

namespace pmhost::kernel {

namespace {

constexpr std::size_t kC = 2;

std::optional<std::size_t> LetterOf(const DriveLetterMap& letters, std::string_view mountPoint) {
  for (std::size_t i = 0; i < letters.size(); ++i) {
    if (letters[i] == mountPoint) return i;
  }
  return std::nullopt;
}

bool Writable(std::string_view mountPoint) {
  return !mountPoint.empty() && mountPoint.find_first_of("#\n\r") == std::string_view::npos &&
         mountPoint.front() != ' ' && mountPoint.back() != ' ' && mountPoint.front() != '\t' &&
         mountPoint.back() != '\t';
}

}  // namespace

void DriveLetters::Remember(const DriveLetterMap& earlier) {
  earlier_ = {};
  for (std::size_t i = kC; i < earlier.size(); ++i) {
    // One letter a mount point; C: belongs to the root file system.
    if (!earlier[i] || LetterOf(earlier_, *earlier[i])) continue;
    // Drops both "/" under a letter other than C: and any other mount point under C:.
    if ((i == kC) != (*earlier[i] == "/")) continue;
    earlier_[i] = earlier[i];
  }
}

DriveLetterMap DriveLetters::Assign(const std::vector<std::string>& mountPoints) {
  DriveLetterMap now;
  std::vector<const std::string*> waiting;
  for (std::size_t n = 0; n < mountPoints.size(); ++n) {
    const std::string& point = mountPoints[n];
    if (LetterOf(now, point)) continue;
    std::optional<std::size_t> letter = LetterOf(given_, point);
    // The first mount point takes C: only while nobody has it; otherwise it waits like the rest.
    if (!letter && n == 0 && !given_[kC]) letter = kC;
    if (letter) {
      given_[*letter] = point;
      now[*letter] = point;
    } else {
      waiting.push_back(&point);
    }
  }
  // Next a letter that an earlier run gave the same mount point, then a letter that nobody ever
  // had, and only then one that an earlier run gave a mount point that is not here now.
  const auto give = [&](const std::string& point, std::size_t letter) {
    // Taking a letter also ends any earlier claim on it, so Remembered cannot bring that claim
    // back.
    given_[letter] = point;
    now[letter] = point;
    earlier_[letter].reset();
  };
  std::erase_if(waiting, [&](const std::string* point) {
    const std::optional<std::size_t> letter = LetterOf(earlier_, *point);
    if (!letter || given_[*letter]) return false;
    give(*point, *letter);
    return true;
  });
  // If an earlier run gave D: to a disk now absent, a new mount point gets E: in the first pass;
  // D: goes only in the second, once no letter without a claim is left.
  for (const bool takeEarlier : {false, true}) {
    std::erase_if(waiting, [&](const std::string* point) {
      for (std::size_t i = kC + 1; i < given_.size(); ++i) {
        if (given_[i] || (earlier_[i] && !takeEarlier)) continue;
        give(*point, i);
        return true;
      }
      return false;
    });
  }
  return now;
}

DriveLetterMap DriveLetters::Remembered() const {
  DriveLetterMap letters = given_;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    // An earlier letter is left out when its mount point has since been given another, which keeps
    // one letter to a mount point.
    if (!letters[i] && earlier_[i] && !LetterOf(given_, *earlier_[i])) letters[i] = earlier_[i];
  }
  return letters;
}

std::string FormatDriveLetters(const DriveLetterMap& letters) {
  std::string text;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    if (!letters[i] || !Writable(*letters[i])) continue;
    text += static_cast<char>('a' + i);
    text += " = " + *letters[i] + "\n";
  }
  return text;
}

}  // namespace pmhost::kernel
