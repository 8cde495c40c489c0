# A million numbers through "%.15g", adding up the lengths of the texts.
i = 0.0
total = 0
while i < 1000000:
    total = total + len("%.15g" % (i * 1.1))
    i = i + 1
print(total)
