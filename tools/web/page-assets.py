#!/usr/bin/env python3
"""The asset folder the page packs: tools/web/page-assets.py ASSETS BUILD_DIR OGGENC

A copy of a desktop build's asset folder (BUILD_DIR/page-assets) in which each music
track is a silent Ogg Vorbis stand-in of exactly its length, a few kilobytes; the real
tracks go to BUILD_DIR/later, which the page fetches after its first frame and puts in
the stand-ins' place. The game streams its music from the file each time a track
starts, and reads no more than the length at load, so the stand-in holds that place
until the track is there. Only the long tracks are put off: shorter clips are decoded
from their file when they load.

Files are written only when their bytes change, so the page is linked again only when
an asset did.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import wave

# Well above the length from which the game streams a clip rather than holding it
# (kStreamedFrom in platform/audio/AudioClip.h), so every clip put off is streamed.
LATER_FROM_SECONDS = 30


def vorbis_format(data, path):
    """(channels, rate, frames) of an Ogg Vorbis file."""
    if data[:4] != b"OggS" or len(data) < 28:
        raise SystemExit(f"{path} is not an Ogg file")
    body = 27 + data[26]
    ident = data[body:body + 16]
    if ident[:7] != b"\x01vorbis":
        raise SystemExit(f"{path} does not start with a Vorbis stream")
    channels = ident[11]
    rate = int.from_bytes(ident[12:16], "little")
    last = data.rfind(b"OggS")
    frames = int.from_bytes(data[last + 6:last + 14], "little")
    if channels < 1 or rate <= 0 or frames <= 0:
        raise SystemExit(f"{path}: no length in its last page")
    return channels, rate, frames


def stand_in(channels, rate, frames, oggenc, out):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "silence.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(channels)
            w.setsampwidth(2)
            w.setframerate(rate)
            w.writeframes(bytes(frames * channels * 2))
        subprocess.run([oggenc, wav, out, "-0.1"], check=True)


def sync(stage, target):
    """Makes target hold exactly stage's files, touching only those that differ."""
    wanted = set()
    for folder, _, files in os.walk(stage):
        for name in files:
            rel = os.path.relpath(os.path.join(folder, name), stage)
            wanted.add(rel)
            src, dst = os.path.join(stage, rel), os.path.join(target, rel)
            if os.path.isfile(dst):
                with open(src, "rb") as a, open(dst, "rb") as b:
                    if a.read() == b.read():
                        continue
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            shutil.copyfile(src, dst)
    for folder, _, files in os.walk(target):
        for name in files:
            path = os.path.join(folder, name)
            if os.path.relpath(path, target) not in wanted:
                os.remove(path)


def main():
    if len(sys.argv) != 4:
        raise SystemExit("usage: page-assets.py ASSETS BUILD_DIR OGGENC")
    assets, build, oggenc = sys.argv[1:]
    os.makedirs(build, exist_ok=True)
    with tempfile.TemporaryDirectory(dir=build) as stage:
        pack = os.path.join(stage, "page-assets")
        later = os.path.join(stage, "later")
        shutil.copytree(assets, pack)
        os.makedirs(later)
        sound = os.path.join(pack, "sound")
        for name in sorted(os.listdir(sound) if os.path.isdir(sound) else []):
            if not name.endswith(".ogg"):
                continue
            path = os.path.join(sound, name)
            with open(path, "rb") as f:
                data = f.read()
            channels, rate, frames = vorbis_format(data, path)
            if frames / rate < LATER_FROM_SECONDS:
                continue
            shutil.move(path, os.path.join(later, name))
            stand_in(channels, rate, frames, oggenc, path)
            # A stand-in must read as its track does, or the game would hold it otherwise.
            with open(path, "rb") as f:
                if vorbis_format(f.read(), path) != (channels, rate, frames):
                    raise SystemExit(f"the stand-in of {name} is not its track's length")
        sync(pack, os.path.join(build, "page-assets"))
        sync(later, os.path.join(build, "later"))


if __name__ == "__main__":
    main()
