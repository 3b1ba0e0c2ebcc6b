"""Checks the Flatpak manifest: the application it names is the one the
desktop entry and metainfo describe, it runs on the KDE runtime of Qt 6,
builds this project from its own source after the modules it needs, and asks
for the display, sound and MIDI but no file access of its own."""
import pathlib
import re
import sys

import yaml

manifest_path, desktop_path, metainfo_path = map(pathlib.Path, sys.argv[1:4])
manifest = yaml.safe_load(manifest_path.read_text())
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


app_id = desktop_path.name.removesuffix(".desktop")
metainfo_id = re.search(r"<id>([^<]+)</id>", metainfo_path.read_text()).group(1)
exec_line = re.search(r"^Exec=(\S+)", desktop_path.read_text(), re.M).group(1)
check(manifest.get("id") == app_id == metainfo_id, f"id {manifest.get('id')} is not {app_id} and {metainfo_id}")
check(manifest.get("command") == exec_line, f"command {manifest.get('command')} is not the desktop entry's {exec_line}")
check(manifest.get("runtime") == "org.kde.Platform", "runtime is not org.kde.Platform")
check(manifest.get("sdk") == "org.kde.Sdk", "sdk is not org.kde.Sdk")
check(re.fullmatch(r"6\.\d+", str(manifest.get("runtime-version"))) is not None, "runtime-version is not a Qt 6 one")

args = set(manifest.get("finish-args", []))
for needed in ["--socket=wayland", "--socket=fallback-x11", "--share=ipc", "--socket=pulseaudio",
               "--device=all", "--filesystem=xdg-run/pipewire-0"]:
    check(needed in args, f"finish-args lack {needed}")
check("--socket=x11" not in args, "X11 is asked for beside Wayland, not as its fallback")
wide = [a for a in args if re.fullmatch(r"--filesystem=(home|host|host-os|~)(/.*)?(:\w+)?", a)]
check(not wide, f"file access the portal makes needless: {wide}")
check(not any(a.startswith("--share=network") for a in args), "network access")

modules = manifest.get("modules", [])
names = [m.get("name") for m in modules]
check("rtmidi" in names and "nlohmann-json" in names, f"modules {names} lack rtmidi or nlohmann-json")
check(names[-1:] == ["varkoon"], "the project is not the last module")
project = modules[-1] if modules else {}
sources = project.get("sources", [])
source_dir = (manifest_path.parent / sources[0].get("path", "")).resolve() if sources else None
check(len(sources) == 1 and sources[0].get("type") == "dir" and source_dir is not None
      and "project(Varkoon" in (source_dir / "CMakeLists.txt").read_text(),
      "the project is not built from its own source")
check("-DVARKOON_TESTS=OFF" in project.get("config-opts", []), "the project's tests are built")
for module in modules[:-1]:
    for source in module.get("sources", []):
        check(source.get("type") != "archive" or re.fullmatch(r"[0-9a-f]{64}", source.get("sha256", "")),
              f"{module.get('name')}: an archive without its sha256")

for failure in failures:
    print(f"{manifest_path.name}: {failure}")
sys.exit(1 if failures else 0)
