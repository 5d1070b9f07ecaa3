#!/usr/bin/python3
# Writes the formula fixtures of the spreadsheet reader tests:
#   formulas_sem_resultado.xlsx  as openpyxl saves it: formulas without their
#                                results (no program calculated them);
#   formulas.xls, formulas.xlsx  the same sheet saved by LibreOffice Calc as
#                                Excel 97-2003 and as Office Open XML, with the
#                                results it calculated.
# Needs python3-openpyxl and libreoffice-calc-nogui:
#   /usr/bin/python3 gera_formulas.py
import datetime
import os
import subprocess
import tempfile
import openpyxl

aqui = os.path.dirname(os.path.abspath(__file__))
livro = openpyxl.Workbook()
itens = livro.active
itens.title = 'Itens'
itens.append(['CD_SPED', 'CD_NCM', 'DS_PRODMERC', 'QT_PRODMERC', 'VR_ICMS', 'DT_ENTRADA', 'FL_OK', 'DS_VAZIO'])
itens.append(['001', '22030000', 'Cerveja', 12, 10.5, datetime.date(2024, 3, 5), 'x', ''])
itens.append(['=A2&"2"', '=B2', '=C2&" lata 350ml"', '=D2*2+0.5', '=E2/4', '=F2+1', '=D2>10', '=""'])
itens.append(['003', '=LEFT("85171231xyz",8)', 'Açúcar', '=1/0', '=ROUND(D2/7,2)', None, None, None])
for celula in ('F2', 'F3'):
    itens[celula].number_format = 'dd/mm/yyyy'
saida = os.path.join(aqui, 'formulas_sem_resultado.xlsx')
livro.save(saida)

with tempfile.TemporaryDirectory() as casa:
    for formato in ('xls', 'xlsx'):
        subprocess.run(['soffice', '--headless', '--convert-to', formato, '--outdir', casa, saida],
                       check=True, env=dict(os.environ, HOME=casa))
        os.replace(os.path.join(casa, 'formulas_sem_resultado.' + formato),
                   os.path.join(aqui, 'formulas.' + formato))
