#!/usr/bin/env python3
"""Generates all game data into the output folder, deterministically."""
import argparse
import os


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True, help="output folder")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)


if __name__ == "__main__":
    main()
