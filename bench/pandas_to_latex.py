#!/usr/bin/python3
# The peer that users pick for an HTML table: pandas.read_html, then
# DataFrame.to_latex. Usage: pandas_to_latex.py FILE
import sys
import warnings

import pandas

warnings.simplefilter("ignore")
frame = pandas.read_html(sys.argv[1], flavor="lxml")[0]
sys.stdout.write(frame.to_latex(index=False))
