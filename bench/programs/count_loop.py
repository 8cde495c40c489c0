# Ten million passes of a while loop with additions, a multiplication and a
# comparison, on floating-point numbers as in Kolvo.
i = 0.0
total = 0.0
while i < 10000000:
    i = i + 1
    total = total + i * 2
print("%.0f" % total)
