// respack: builds the receiver's resource archives from the readable sources in assets/.
//   data/resources.zip  string bundles, skin colours, character tables (nested archive)
//   data/graphics.zip   frames, progress bar, channel digits and icons (nested archive)
//   data/logo.zip       the boot logo as an MPEG-2 still, "bootlogo.m2v"
// Everything written is read back with the receiver's own zip reader and PNG decoder, and checked
// with "unzip -t", before the tool reports success.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "archive_out.h"
#include "charset_gen.h"
#include "colour_table.h"
#include "graphics/images/image.h"
#include "gui/theme/string_ids.h"
#include "picture.h"
#include "skin_frames.h"
#include "text_bundles.h"
#include "text_checks.h"
#include "text_width.h"

namespace {

// Language codes by menu-language index.
const char* const kLanguages[] = {"en", "ge", "fr", "es", "it", "pt", "tk", "ar", "sv", "cs", "sk"};

// The assets and output paths are required; the three build flags start true and are cleared by
// the first --only.
struct Options {
  std::string assets;
  std::string out;
  std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  std::string ffmpeg = "ffmpeg";
  bool resources = true, graphics = true, logo = true;
};

void usage(FILE* f) {
  std::fprintf(f,
               "usage: respack --assets DIR --out DIR [--font TTF] [--ffmpeg PATH]\n"
               "               [--only resources|graphics|logo]\n"
               "Builds resources.zip, graphics.zip and logo.zip into the output folder (the receiver's data/)\n"
               "from DIR/texts, DIR/colours, DIR/graphics and DIR/logo, then checks what it wrote: every\n"
               "string id the receiver's code names must have a text in every language of DIR/texts.\n"
               "  --font    outline font for icon labels and text-width estimates (DejaVu Sans Bold)\n"
               "  --ffmpeg  the ffmpeg program that encodes the boot logo\n"
               "  --only    build one archive (may be repeated)\n");
}

// Reads the whole file as bytes; returns false only when it cannot be opened.
bool readFile(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  out = ss.str();
  return true;
}

// Keeps names that end with the suffix and are longer than it, sorted so the order does not depend
// on the directory; a missing folder gives an empty list.
std::vector<std::string> listFiles(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Prints every error and returns 1 when there are any, so main can OR the results together.
int report(const std::vector<std::string>& errors, const char* what) {
  for (const std::string& e : errors) std::fprintf(stderr, "respack: error: %s\n", e.c_str());
  if (!errors.empty()) std::fprintf(stderr, "respack: %s not written\n", what);
  return errors.empty() ? 0 : 1;
}

// Checks the written archive file: unzip -t, then our own reader (nested or flat).
std::vector<NamedBytes> verifyFile(const std::string& path, bool nested, std::vector<std::string>& errors) {
  // A failed unzip test is recorded, but the file is still read back with the receiver's reader,
  // so both checks report.
  archive_unzipTest(path, errors);
  std::string bytes;
  if (!readFile(path, bytes)) {
    errors.push_back(path + ": cannot be read back");
    return {};
  }
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  return nested ? archive_readNested(data, path, errors) : archive_readBack(data, path, errors);
}

int buildResources(const Options& o) {
  std::vector<std::string> errors;
  std::vector<NamedBytes> members;
  std::string textDir = o.assets + "/texts/";
  // English is the reference: every other language's ids must appear in it, and languages without
  // a file of their own copy it.
  TextTable english = texts_load(textDir + "en.txt", errors);
  std::vector<std::pair<std::string, TextTable>> tables;
  std::vector<std::pair<std::string, TextTable>> complete;  // languages with texts of their own
  // Every language gets a StringBundle.dat, eleven in all, but only languages with their own file
  // go into complete for the id and width checks.
  for (const char* code : kLanguages) {
    std::string path = textDir + code + ".txt";
    struct stat st;
    // Languages without a source of their own carry the English texts.
    bool own = stat(path.c_str(), &st) == 0;
    TextTable t = own ? texts_load(path, errors) : english;
    for (const auto& [id, text] : t)
      if (!english.count(id)) errors.push_back(std::string(code) + ": string " + std::to_string(id) + " is not in en");
    members.push_back({std::string(code) + "/StringBundle.dat", bundle_encode(t)});
    if (own) complete.emplace_back(code, t);
    tables.emplace_back(code, std::move(t));
  }

  // Every id the code names, in every complete language, and every text within its room.
#define ORB_ID_OF(name, id, ...) id,
  // The X-macro keeps only each entry's id, giving the list of ids the receiver's code names.
  const std::vector<int32_t> codeIds = {ORB_BUNDLE_STRING_IDS(ORB_ID_OF)};
#undef ORB_ID_OF
  std::string widths;
  std::vector<TextRoom> rooms;
  // widths.txt is optional; without it, rooms stays empty.
  if (readFile(textDir + "widths.txt", widths)) rooms = textRooms_parse(widths, errors);
  TextMeasure measure(o.font);
  for (const std::string& fault : texts_check(complete, codeIds, rooms, measure)) errors.push_back(fault);

  std::string colourSource;
  if (!readFile(o.assets + "/colours/skins.txt", colourSource)) errors.push_back("colours/skins.txt cannot be read");
  std::vector<SkinColours> skins = colours_parse(colourSource, errors);
  // Contrast is checked for each skin index from 0 to kSkinCount - 1, using the colours parsed for
  // that skin.
  for (int s = 0; s < kSkinCount; ++s)
    for (const std::string& e : colours_checkContrast(skins[s], s)) errors.push_back(e);
  members.push_back({"skin/Colors.dat", colours_encode(skins)});

  std::string error;
  std::vector<uint8_t> iso = charset_isoTable(error), upper = charset_uppercaseTable(error);
  if (!error.empty()) errors.push_back(error);
  members.push_back({"iso/ISO8859.dat", iso});
  members.push_back({"iso/uppercase.dat", upper});
  // Nothing is written while any error stands, so a failed check leaves the existing resources.zip
  // untouched.
  if (report(errors, "resources.zip")) return 1;

  std::vector<uint8_t> inner = archive_build(members);
  // The archive is nested: resources.zip holds one member, which is itself a zip of the bundles,
  // colours and tables.
  std::vector<uint8_t> outer = archive_build({{"resources.zip", inner}});
  std::string path = o.out + "/resources.zip";
  if (inner.empty() || outer.empty() || !archive_writeFile(path, outer)) errors.push_back("cannot write " + path);
  if (report(errors, "resources.zip")) return 1;

  // Read back: every bundle line parses and equals its source; colours and tables are intact.
  std::vector<NamedBytes> back = verifyFile(path, true, errors);
  // Bundles are matched to their source by the language code before the first '/', e.g. fr from
  // fr/StringBundle.dat; the two character tables are covered only by the member count below.
  for (const NamedBytes& m : back) {
    if (m.name.ends_with("/StringBundle.dat")) {
      std::string code = m.name.substr(0, m.name.find('/'));
      std::vector<std::string> lineErrors;
      TextTable t = bundle_decode(m.data.data(), m.data.size(), lineErrors);
      for (const std::string& e : lineErrors) errors.push_back(m.name + ": " + e);
      auto src = std::find_if(tables.begin(), tables.end(), [&](const auto& p) { return p.first == code; });
      if (src == tables.end() || t != src->second) errors.push_back(m.name + ": does not read back as its source");
    } else if (m.name == "skin/Colors.dat") {
      std::vector<SkinColours> again;
      if (!colours_decode(m.data.data(), m.data.size(), again) || again != skins)
        errors.push_back(m.name + ": bad read-back");
    }
  }
  // Expects 14 members: 11 bundles, the colours and two character tables.
  if (back.size() != members.size()) errors.push_back(path + ": member count differs on reading back");
  return report(errors, "resources.zip (checked)");
}

std::vector<Picture> drawPictures(const std::string& dir, const std::string& font, std::vector<std::string>& errors) {
  std::vector<Picture> pictures;
  PictureScript script(font);
  // Every .txt script runs in name order through one shared PictureScript that appends to
  // pictures; an unreadable file is reported and skipped.
  for (const std::string& name : listFiles(dir, ".txt")) {
    std::string source;
    if (!readFile(dir + "/" + name, source)) {
      errors.push_back(dir + "/" + name + ": cannot be read");
      continue;
    }
    script.run(source, name, pictures, errors);
  }
  return pictures;
}

int buildGraphics(const Options& o) {
  std::vector<std::string> errors;
  std::vector<Picture> pictures = drawPictures(o.assets + "/graphics", o.font, errors);
  // Every skin's frames, in its own colours; icons, digits and the bar come from "Default/" alone.
  std::string colourSource;
  if (!readFile(o.assets + "/colours/skins.txt", colourSource)) errors.push_back("colours/skins.txt cannot be read");
  std::vector<SkinColours> skins = colours_parse(colourSource, errors);
  // Skin frames are drawn only while no error has been found, so a broken colour source stops
  // them.
  for (int s = 0; s < kSkinCount && errors.empty(); ++s)
    for (Picture& p : skin_frames(skins[s], skin_folders()[s])) pictures.push_back(std::move(p));
  std::vector<NamedBytes> members;
  for (const Picture& p : pictures) {
    // A path drawn twice is reported but still added, so every duplicate is listed.
    if (std::any_of(members.begin(), members.end(), [&](const NamedBytes& m) { return m.name == p.path; }))
      errors.push_back("graphics: " + p.path + " drawn twice");
    members.push_back({p.path, png_encodeRgba(p)});
  }
  if (report(errors, "graphics.zip")) return 1;
  std::vector<uint8_t> inner = archive_build(members);
  std::vector<uint8_t> outer = archive_build({{"graphics.zip", inner}});
  std::string path = o.out + "/graphics.zip";
  if (inner.empty() || outer.empty() || !archive_writeFile(path, outer)) errors.push_back("cannot write " + path);
  if (report(errors, "graphics.zip")) return 1;

  std::vector<NamedBytes> back = verifyFile(path, true, errors);
  if (back.size() != pictures.size()) errors.push_back(path + ": member count differs on reading back");
  // Members are paired with pictures by position, and each decoded image must match its picture's
  // width and height.
  for (size_t i = 0; i < back.size() && i < pictures.size(); ++i) {
    Image* image = image_decode(back[i].data.data(), back[i].data.size());
    if (!image || image->width != pictures[i].width || image->height != pictures[i].height)
      errors.push_back(back[i].name + ": does not decode with the receiver's PNG decoder");
    image_free(image);
  }
  return report(errors, "graphics.zip (checked)");
}

int buildLogo(const Options& o) {
  std::vector<std::string> errors;
  std::vector<Picture> pictures = drawPictures(o.assets + "/logo", o.font, errors);
  // The logo script must yield exactly one picture at the 720 x 576 size that ffmpeg is also told
  // to scale to.
  if (pictures.size() != 1 || pictures[0].width != 720 || pictures[0].height != 576)
    errors.push_back("logo: the logo script must draw one 720 x 576 picture");
  if (report(errors, "logo.zip")) return 1;

  // mkdtemp replaces the XXXXXX in place, giving a fresh folder for the PNG and the encoded still.
  char dir[] = "/tmp/respack-logo-XXXXXX";
  if (!mkdtemp(dir)) return report({"logo: no temporary folder"}, "logo.zip");
  std::string png = std::string(dir) + "/logo.png", m2v = std::string(dir) + "/bootlogo.m2v";
  std::vector<uint8_t> bytes = png_encodeRgba(pictures[0]);
  // The result of this write is not checked; a missing PNG shows up as ffmpeg failing.
  archive_writeFile(png, bytes);
  // One intra-coded MPEG-2 picture, PAL size, 4:2:0, as the still decoder expects.
  std::string cmd = "'" + o.ffmpeg + "' -hide_banner -loglevel error -y -i '" + png +
                    "' -frames:v 1 -vf scale=720:576,format=yuv420p -c:v mpeg2video -q:v 2 -g 1 -f mpeg2video '" + m2v +
                    "'";
  // The program and the paths are single-quoted for the shell; a nonzero status or missing output
  // counts as failure.
  int status = std::system(cmd.c_str());
  std::string still;
  if (status != 0 || !readFile(m2v, still)) {
    errors.push_back("logo: ffmpeg (" + o.ffmpeg +
                     ") could not encode the boot logo; install ffmpeg (Debian package \"ffmpeg\") or pass --ffmpeg");
  }
  // The temporary files and folder are removed whether or not encoding worked.
  std::remove(png.c_str());
  std::remove(m2v.c_str());
  rmdir(dir);
  if (report(errors, "logo.zip")) return 1;
  std::string path = o.out + "/logo.zip";
  // logo.zip is flat: its single member is the still itself.
  std::vector<uint8_t> archive = archive_build({{"bootlogo.m2v", std::vector<uint8_t>(still.begin(), still.end())}});
  if (archive.empty() || !archive_writeFile(path, archive)) errors.push_back("cannot write " + path);
  if (report(errors, "logo.zip")) return 1;
  std::vector<NamedBytes> back = verifyFile(path, false, errors);
  // The still must have 0xB3 as its fourth byte, as a stream that opens with the MPEG-2
  // sequence-header start code 00 00 01 B3 does.
  if (back.size() != 1 || back[0].name != "bootlogo.m2v" || back[0].data.size() < 4 || back[0].data[3] != 0xB3)
    errors.push_back(path + ": no MPEG-2 sequence in bootlogo.m2v");
  return report(errors, "logo.zip (checked)");
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool only = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the option's value from the next argument; a missing value prints usage and exits with
    // 2.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        usage(stderr);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    } else if (a == "--assets") {
      o.assets = value();
    } else if (a == "--out") {
      o.out = value();
    } else if (a == "--font") {
      o.font = value();
    } else if (a == "--ffmpeg") {
      o.ffmpeg = value();
    } else if (a == "--only") {
      // The first --only clears all three builds, and each --only adds its archive back, e.g.
      // --only logo --only graphics builds just those two.
      if (!only) o.resources = o.graphics = o.logo = false;
      only = true;
      std::string w = value();
      if (w == "resources")
        o.resources = true;
      else if (w == "graphics")
        o.graphics = true;
      else if (w == "logo")
        o.logo = true;
      else {
        usage(stderr);
        return 2;
      }
    } else {
      usage(stderr);
      return 2;
    }
  }
  // Both folders are required; wrong use exits with 2, a failed build with 1.
  if (o.assets.empty() || o.out.empty()) {
    usage(stderr);
    return 2;
  }
  // The result is ignored, so an output folder that already exists is fine; a folder that cannot
  // be made shows up later as a failed write.
  mkdir(o.out.c_str(), 0755);
  int failed = 0;
  // Each selected archive is built even when an earlier one failed.
  if (o.resources) failed |= buildResources(o);
  if (o.graphics) failed |= buildGraphics(o);
  if (o.logo) failed |= buildLogo(o);
  return failed;
}
