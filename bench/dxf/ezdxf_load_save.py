#!/usr/bin/python3
"""The peer of the DXF benchmark: python3-ezdxf reads a drawing and saves it again."""

import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
doc.saveas(sys.argv[2])
