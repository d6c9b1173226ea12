"""Modules of the game-data generator; each writes one part of the data."""
