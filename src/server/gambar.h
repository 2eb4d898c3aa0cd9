// The two pictures of the house, kept as files in the data folder beside data.json: the logo
// (logo.png) and the photo of the login page (foto.jpg). They are not part of the document.
#pragma once

#include <string>
#include <string_view>

#include "store/err.h"
#include "store/store.h"

namespace lorvika {

constexpr const char* kFileLogo = "logo.png";
constexpr const char* kFileFoto = "foto.jpg";
constexpr size_t kGambarMaks = 1048576;  // bytes of one decoded picture

// Whether a file of that name exists in the data folder.
bool adaFile(const Store& s, const std::string& nama);

// An image text as the settings form sends it, read but not yet applied.
struct Gambar {
  enum class Aksi { tetap, hapus, ganti } aksi = Aksi::tetap;
  std::string isi;  // the decoded bytes for ganti
};

// "" leaves the picture, "-" removes it, anything else must be a data URL (up to the first comma,
// then standard base64) of at most kGambarMaks bytes.
Err uraiGambar(std::string_view teks, Gambar& out);
// Writes (0644) or removes the file; a failed removal (no such file) is not an error.
Err pasangGambar(const Store& s, const std::string& nama, const Gambar& g);
// uraiGambar, then pasangGambar.
Err simpanGambar(const Store& s, const std::string& nama, std::string_view teks);

// The /img/ route itself is layaniImg (server/layanan.h): /img/logo and /img/foto only.

}  // namespace lorvika
